/*
 * Tests the save system from end to end: the state checksum, the exact text a save is written as,
 * background saving through the worker pool, how failed saves are reported, and how loading
 * accepts or refuses a file. Most tests use the Save_Folder_Test fixture, which supplies `folder`,
 * `game_dir` and `save_path()`, and they act on the game's shared globals: `player`, the time
 * values, `month_name`, `notices`, `game_dir` and `saving_off_reason`. A pooled save needs
 * `init_save_system()` first, then `queue_save`, then `shutdown_save_system()` before its captured
 * output is read. Other tests call `save_group_proc` directly on this thread with a local `Thread`
 * as the worker, so no pool is involved. A successful load allocates `month_name`, which each such
 * test frees.
 */
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "portable_semaphore.h"
#include "json/typed.h"
#include "save_test_support.h"

namespace {

// The state that KNOWN_SAVE_TEXT holds. The time initializer lists night_time, hours, minutes,
// days and month in the same order as the "time" object in the text.
Game_State known_state() {
    Game_State state;
    state.saved_at = "8/12/2026 - 9:5";
    state.player.position = {412.5f, -96.25f};
    state.time = {false, 19, 14, 3, "Summer 2"};
    return state;
}

// The exact output expected for known_state, tab-indented and with no final line feed. Its
// checksum 1737981248 is 0x67977d40 in decimal, the word the Checksum tests expect. The loading
// tests build their inputs by editing copies of this text.
const char* const KNOWN_SAVE_TEXT =
    "{\n"
    "\t\"header\": {\n"
    "\t\t\"version\": 0.1,\n"
    "\t\t\"checksum\": 1737981248\n"
    "\t},\n"
    "\t\"state\": {\n"
    "\t\t\"saved_at\": \"8/12/2026 - 9:5\",\n"
    "\t\t\"player\": {\n"
    "\t\t\t\"position\": {\n"
    "\t\t\t\t\"x\": 412.5,\n"
    "\t\t\t\t\"y\": -96.25\n"
    "\t\t\t}\n"
    "\t\t},\n"
    "\t\t\"time\": {\n"
    "\t\t\t\"night_time\": false,\n"
    "\t\t\t\"ingame_hours\": 19,\n"
    "\t\t\t\"ingame_minutes\": 14,\n"
    "\t\t\t\"days\": 3,\n"
    "\t\t\t\"month\": \"Summer 2\"\n"
    "\t\t}\n"
    "\t}\n"
    "}";

// Every field except the month is fixed, and all of them differ from known_state. Two calls can
// therefore differ only through `month`, which lets the tests set the length of the state text
// exactly.
uint32_t checksum_with_month(const std::string& month) {
    Game_State state = known_state();
    state.saved_at = "8/12/2026 - 9:5";
    state.player.position = {1, 2};
    state.time = {true, 5, 7, 2, String(month)};
    return get_state_checksum(&state);
}

// Pins the checksum to a fixed value, so any change to how the state is turned into text shows up
// here.
TEST(Checksum, FirstWordOfTheStateText) {
    Game_State state = known_state();
    EXPECT_EQ(get_state_checksum(&state), 0x67977d40u);  // standard SHA-256 of the 220-byte text
}

// Worked lengths: 248 is 3×64+56 and 251 is 3×64+59, so both fall in the range the test name
// gives, and each expects a word other than the standard one noted beside it. 256 is 0 modulo 64
// and expects the standard word.
TEST(Checksum, StateTextsOf56To59BytesModulo64FollowTheBlockRule) {
    // A month of n letters makes the state text 200 + n bytes long.
    EXPECT_EQ(checksum_with_month(std::string(48, 'W')), 0x124b9610u);  // 248 bytes; standard: 0xf5c4bc86
    EXPECT_EQ(checksum_with_month(std::string(51, 'W')), 0x642e2a64u);  // 251 bytes; standard: 0x5f0f0529
    EXPECT_EQ(checksum_with_month(std::string(56, 'W')), 0xe6e194c0u);  // 256 bytes: standard
}

// A change of one letter, even one that only changes case, must change the checksum.
TEST(Checksum, OneLetterOfTheMonthChangesIt) {
    EXPECT_NE(checksum_with_month("Summer 2"), checksum_with_month("Summer 3"));
    EXPECT_NE(checksum_with_month("Summer 2"), checksum_with_month("summer 2"));
}

// Each thread writes only its own flag, so the results never race. If the checksum kept scratch
// state shared between calls, the 2000 overlapping calls per thread would make one of the threads
// see a different word.
TEST(Checksum, TwoThreadsAtOnceGetTheSameWords) {
    auto repeat = [](bool* all_equal) {
        for (int i = 0; i < 2000; i++) {
            Game_State state = known_state();
            if (get_state_checksum(&state) != 0x67977d40u) *all_equal = false;
        }
    };
    bool first = true, second = true;
    std::thread a(repeat, &first), b(repeat, &second);
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

// Builds the save the way a worker does: from a request plus a time stamp string. Writing it with
// a tab as the indent and the same notes as the loader must give KNOWN_SAVE_TEXT byte for byte,
// including the checksum the writer derives.
TEST(SaveText, ExactTextOfAKnownState) {
    Save_Request request;
    request.ingame_hours = 19;
    request.ingame_minutes = 14;
    request.days = 3;
    request.month = "Summer 2";
    request.position = {412.5f, -96.25f};
    Game_Save save = make_game_save(&request, "8/12/2026 - 9:5");
    // json_write_string returns an owned String, which is freed once it has been compared.
    String text = json_write_string(save, "\t", member_has_ignore_note, rename_by_note, JSON_NULL_IS_NAN);
    EXPECT_EQ(text.view(), KNOWN_SAVE_TEXT);
    free_string(&text);
}

using Saving = Save_Folder_Test;

TEST_F(Saving, PressWritesTheFileOnAWorkerAndItLoadsBack) {
    init_save_system();
    std::string first_worker = std::to_string(save_group.workers[0].index);  // counts on across the process
    player.position = {-12.25f, 300.5f};
    ::testing::internal::CaptureStdout();
    queue_save(true, 19, 12, 4, "Summer 2");
    shutdown_save_system();
    std::string output = ::testing::internal::GetCapturedStdout();

    // The pool's own log lines: the press is added to the available list and then assigned to the
    // first worker, whose index is read before any press because indices keep counting across the
    // process.
    EXPECT_TRUE(std::regex_search(output, std::regex(R"('' added     work '' to the available list at time [0-9.]+\.\n)")));
    EXPECT_TRUE(std::regex_search(
        output, std::regex("'' assigned  work ''   to thread " + first_worker + R"( at time [0-9.]+\.\n)")));
    EXPECT_NE(output.find("Save completed in background thread " + first_worker + "\n"), std::string::npos) << output;
    // Only the save itself is left in the folder. A temporary file that was not renamed into place
    // would show up here.
    EXPECT_EQ(files_in(folder), std::vector<fs::path>{save_path()});  // no temporary file left

    std::string saved = read_text(save_path());
    // The file is written with the platform's line ends. Converting it to line feeds and back must
    // give the same bytes, which shows that every line end was written the same way.
    std::string text = with_line_feeds(saved);
    EXPECT_EQ(saved, with_saved_line_ends(text));
    // Only the header, with its version and checksum, and the time stamp's shape are checked. In
    // ECMAScript regex syntax, `[^]*` matches everything after that, line feeds included.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\{\n\t"header": \{\n\t\t"version": 0\.1,\n\t\t"checksum": \d+\n\t\},)"
                                                  R"(\n\t"state": \{\n\t\t"saved_at": "\d+/\d+/\d{4} - \d+:\d+",[^]*\n\}$)")))
        << text;

    // The globals are cleared first so that the values checked below can only have come from the
    // file.
    reset_game_globals();
    EXPECT_EQ(load_and_capture(), "save file loaded\nOk!\nsave file version: 0.1\n");
    EXPECT_EQ(ingame_hours, 19);
    EXPECT_EQ(ingame_minutes, 12.0f);
    // The first argument of queue_save is the night flag, and it was pressed as true.
    EXPECT_TRUE(night_time);
    EXPECT_EQ(days, 4);
    EXPECT_EQ(month_name, "Summer 2");
    EXPECT_EQ(player.position.x, -12.25f);
    EXPECT_EQ(player.position.y, 300.5f);
    free_string(&month_name);
}

// With no game folder, saving is off. A press must then write nothing and queue nothing for a
// worker.
TEST_F(Saving, WithoutAGameFolderSavingIsOffAndNothingIsQueued) {
    free_string(&game_dir);
    init_save_system();
    ::testing::internal::CaptureStdout();
    // The reason is set after init_save_system, where start-up would have found and printed it.
    // That is why standard output stays empty below.
    saving_off_reason = copy_string("USERPROFILE and HOME are not set");
    queue_save(false, 1, 2, 3, "Winter 1");
    // The notice is 0.1 seconds old after this step. The second press shows the same text, which
    // restarts the existing notice at age 0 instead of adding a second one.
    advance_notices(&notices, 0.1f);
    queue_save(false, 1, 2, 3, "Winter 1");
    shutdown_save_system();
    // Start-up has said it on standard output; every press tells the player, once on screen.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(notices.items.size(), 1u);
    EXPECT_EQ(notices.items[0].text, "Saving is off: USERPROFILE and HOME are not set");
    EXPECT_EQ(notices.items[0].age, 0.0f);
    free_string(&saving_off_reason);
    // An empty game folder must not make the save land in the root folder.
    EXPECT_FALSE(fs::exists("/quol.sav"));
}

#if !defined(_WIN32)  // rlimit: Windows has no limit on the size of written files
// Limits the size of files this process writes, standing in for a full disk.
struct File_Size_Limit {
    // The limits in force before, kept so that the destructor can put them back. Only the soft
    // limit, rlim_cur, is lowered.
    rlimit previous{};
    explicit File_Size_Limit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~File_Size_Limit() { setrlimit(RLIMIT_FSIZE, &previous); }
};
#endif

// Covers both places a save can fail, writing the temporary file and creating it, and checks that
// the previous save is never touched.
TEST_F(Saving, FailedWriteIsReportedAndKeepsThePreviousSave) {
    Thread worker;
    worker.index = 7;
    std::string output;
#if !defined(_WIN32)  // rlimit: Windows has no limit on the size of written files
    save_group_proc(nullptr, &worker, make_request(1, 5, 1.0f, game_dir));
    const std::string previous = read_text(save_path());
    {
        // A limit of 256 bytes lets the temporary file be created, but the save's write of about
        // 400 bytes stops part-way.
        File_Size_Limit full_disk(256);  // the temporary file exists, its write of ~400 bytes fails part-way
        ::testing::internal::CaptureStdout();
        save_group_proc(nullptr, &worker, make_request(2, 7, 3.0f, game_dir));
        output = ::testing::internal::GetCapturedStdout();
    }
    // rfind with position 0 returns 0 only when the text starts with the given prefix, so this is
    // a starts-with check.
    EXPECT_EQ(output.rfind("Save failed in background thread 7: could not write \"", 0), 0u) << output;
    // The earlier save is unchanged and no temporary file is left behind.
    EXPECT_EQ(read_text(save_path()), previous);
    EXPECT_EQ(files_in(folder), std::vector<fs::path>{save_path()});
#endif

    // The folder does not exist and is not created, so the temporary file cannot be made.
    String missing = tprint("%/missing", game_dir);
    ::testing::internal::CaptureStdout();
    save_group_proc(nullptr, &worker, make_request(3, 8, 4.0f, missing));
    output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("Save failed in background thread 7: could not create \"", 0), 0u) << output;
    EXPECT_FALSE(fs::exists(folder / "missing"));
    // The player is told too, reason first; the file the save was meant for, not the temporary one.
    ASSERT_FALSE(notices.items.empty());
    // The most recent notice is the last one in the list.
    const std::string& told = notices.items.back().text;
    EXPECT_EQ(told.rfind("Save not written: a temporary file could not be made beside the save file (", 0), 0u) << told;
    // An empty game_dir makes player_path give the path as it was given, only with the platform's
    // separators. The path named is the save file, not the temporary file.
    EXPECT_TRUE(told.ends_with("): " + player_path(tprint("%/missing/quol.sav", game_dir).view(), "", PLAYER_PATH_SEPARATOR)))
        << told;
}

// Only the exact names earlier versions wrote are theirs: a synced folder holds other
// programs' files that merely look alike.
TEST_F(Saving, StartLeavesOtherProgramsLookAlikes) {
    // The leftovers use the two name forms the start-up cleaning recognises. The look-alikes
    // differ by a word in the middle, a leading zero, or upper-case letters where the leftover
    // form has lower-case ones.
    const char* leftovers[] = {"quol.sav.4242.tmp", "quol.sav.4242-00000000deadbeef.tmp"};
    const char* look_alikes[] = {"quol.sav.conflict.tmp", "quol.sav.sync-conflict-20261210-123456.tmp",
                                 "quol.sav.04242.tmp", "quol.sav.4343-00000000FEEDBEEF.tmp"};
    for (const char* name : leftovers) write_text(folder / name, "{");
    for (const char* name : look_alikes) write_text(folder / name, "kept");

    // Start-up does the cleaning, so an immediate shutdown is enough to check the result.
    init_save_system();
    shutdown_save_system();
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : look_alikes) EXPECT_EQ(read_text(folder / name), "kept") << name;
}

// Returns the `"ingame_hours": N` fragment up to the comma that follows it, for example
// `"ingame_hours": 5`, or "no save" when the key is not in the file.
std::string saved_hours(const fs::path& file) {
    std::string text = read_text(file);
    size_t at = text.find("\"ingame_hours\": ");
    return at == std::string::npos ? "no save" : text.substr(at, text.find(',', at) - at);
}

// Runs one save on this thread as worker 7, without the pool, and returns what it printed.
std::string save_and_capture(int64_t sequence, int64_t hours, String folder) {
    Thread worker;
    worker.index = 7;
    ::testing::internal::CaptureStdout();
    save_group_proc(nullptr, &worker, make_request(sequence, hours, 1.0f, folder));
    return ::testing::internal::GetCapturedStdout();
}

// A save the player made read-only (the read-only attribute on Windows) is kept, and so is a
// folder in the save's place; the failure says which.
TEST_F(Saving, ASaveThatMayNotBeReplacedIsKeptAndTheFailureSaysWhy) {
    // The path is built with '/' so that it matches the path the worker's message quotes.
    const std::string save = std::string(game_dir.view()) + "/quol.sav";
    save_and_capture(1, 5, game_dir);
    // Read permission for everyone, then no permission at all. Both must count as read-only.
    const fs::perms read_only[] = {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                   fs::perms::none};
    for (fs::perms bits : read_only) {
        fs::permissions(save_path(), bits);
        EXPECT_EQ(save_and_capture(2, 7, game_dir),
                  "Save failed in background thread 7: could not replace \"" + save + "\": the save file is read-only\n");
        // Write permission is restored after each failure so that the file can be read and the
        // next case starts from the same state.
        fs::permissions(save_path(), fs::perms::owner_read | fs::perms::owner_write);
        // The first save's hour, 5, is still in the file.
        EXPECT_EQ(saved_hours(save_path()), "\"ingame_hours\": 5");
        EXPECT_EQ(files_in(folder), std::vector<fs::path>{save_path()});
    }

    // Both failures produce the same text, so the second one restarts the first notice instead of
    // adding another.
    ASSERT_EQ(notices.items.size(), 1u);
    const std::string shown = player_path(save, "", PLAYER_PATH_SEPARATOR);
    EXPECT_EQ(notices.items[0].text, "Save not written: the save file is read-only: " + shown);

    // A folder put where the save file belongs must be reported and kept as it is.
    fs::remove(save_path());
    fs::create_directory(save_path());
    EXPECT_EQ(save_and_capture(3, 8, game_dir),
              "Save failed in background thread 7: could not replace \"" + save + "\": it is a folder, not a file\n");
    EXPECT_EQ(notices.items.back().text, "Save not written: the save file is a folder, not a file: " + shown);
    EXPECT_TRUE(fs::is_directory(save_path()));
    EXPECT_EQ(files_in(folder), std::vector<fs::path>{save_path()});
}

// In a game folder below a profile folder, as the game makes it: the notice names the save as the
// player knows it, in the system's separators, reason first.
TEST_F(Saving, AReadOnlySaveIsNamedBelowTheProfileFolder) {
    // Builds a profile folder with a 60-character name and the game folder below it at Saved
    // Games/quol, the layout player_path recognises.
    String profile_game_dir = tprint("%/%/Saved Games/quol", folder.string(), std::string(60, 'p'));
    fs::create_directories(os_path(profile_game_dir.view()));
    // The globals now point at the nested game folder. The second swap puts the fixture's folder
    // back before the assertions run.
    std::swap(game_dir, profile_game_dir);
    save_and_capture(1, 5, game_dir);
    fs::path save = os_path(tprint("%/quol.sav", game_dir).view());
    fs::permissions(save, fs::perms::owner_read);
    save_and_capture(2, 7, game_dir);
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
    std::swap(game_dir, profile_game_dir);
    ASSERT_EQ(notices.items.size(), 1u);
    const std::string separator(1, PLAYER_PATH_SEPARATOR);
    // Only the part of the path below the profile folder is shown, joined with the platform's
    // separator.
    EXPECT_EQ(notices.items[0].text,
              "Save not written: the save file is read-only: Saved Games" + separator + "quol" + separator + "quol.sav");
}

#if !defined(_WIN32)  // symbolic links: they need a privilege on Windows
// Through a link the save is written and loaded back; a link it cannot go through is named in
// the failure.
TEST_F(Saving, ALinkedSaveIsWrittenThroughItsLinkAndABadLinkIsNamed) {
    const fs::path synced = folder / "synced";
    fs::create_directory(synced);
    write_text(synced / "quol.sav", "");
    // The link's relative target is resolved from the folder that holds the link.
    fs::create_symlink("synced/quol.sav", save_path());
    EXPECT_EQ(save_and_capture(1, 11, game_dir), "Save completed in background thread 7\n");
    EXPECT_EQ(saved_hours(synced / "quol.sav"), "\"ingame_hours\": 11");
    EXPECT_EQ(load_and_capture(), "save file loaded\nOk!\nsave file version: 0.1\n");
    EXPECT_EQ(ingame_hours, 11);
    free_string(&month_name);
    // The link is removed so that each refused case below can create its own.
    fs::remove(save_path());

    const fs::path away = folder / "away";
    const std::string save = save_path().string();
    auto shown = [](const fs::path& path) { return player_path(path.string(), "", PLAYER_PATH_SEPARATOR); };
    struct Refused {
        fs::path target;
        std::string failure;
        std::string told;
    };
    // The cases are a target that does not exist, a folder as the target, and a link that points
    // at itself, which the system refuses to follow with the quoted message.
    const Refused cases[] = {
        {away, "could not save through the link \"" + save + "\": \"" + away.string() + "\" does not exist",
         "the save file is a link to a file that does not exist: " + shown(away)},
        {synced, "could not save through the link \"" + save + "\": \"" + synced.string() + "\" is a folder, not a regular file",
         "the save file is a link to a folder, not to a file: " + shown(synced)},
        {save_path(), "could not follow the link \"" + save + "\": Too many levels of symbolic links",
         "its link could not be followed (Too many levels of symbolic links): " + shown(save_path())},
    };
    for (const Refused& refused : cases) {
        fs::create_symlink(refused.target, save_path());
        EXPECT_EQ(save_and_capture(2, 5, game_dir), "Save failed in background thread 7: " + refused.failure + "\n");
        EXPECT_EQ(notices.items.back().text, "Save not written: " + refused.told);
        fs::remove(save_path());
    }
}

// Returns the user's name followed by "(uid N)", or just "uid N" when the user database has no
// entry for that id.
std::string owner_text(uid_t user) {
    const passwd* entry = getpwuid(user);
    std::string number = "uid " + std::to_string(user);
    return entry ? std::string(entry->pw_name) + " (" + number + ")" : number;
}

// A game run as root with another user's home: neither the load nor a save goes through that
// user's link, nor quotes what it leads to; both say whose link it is.
TEST_F(Saving, ALinkOfAnotherUserIsRefusedByTheLoadAndTheSave) {
    // Only root can give a link an owner other than itself.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    const uid_t other_user = 65534;  // nobody
    const fs::path secret = folder / "secret";
    write_text(secret, "root's own words");
    fs::create_symlink(secret, save_path());
    // lchown changes the owner of the link itself, not of the file it points to.
    ASSERT_EQ(lchown(save_path().c_str(), other_user, other_user), 0);
    const std::string owner = "is owned by " + owner_text(other_user) + ", not by the user the game runs as or by root";
    const std::string refused = "the link \"" + save_path().string() + "\" " + owner;
    const std::string told = "the link " + owner + ": " + player_path(save_path().string(), "", PLAYER_PATH_SEPARATOR);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_and_capture(), "failed to load save file: " + refused + "\n");
    // Even the reader's messages on standard error must not quote what the refused link points to.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("root's own"), std::string::npos);
    EXPECT_EQ(notices.items.back().text, "Save not loaded: " + told);
    EXPECT_EQ(save_and_capture(1, 5, game_dir), "Save failed in background thread 7: could not save: " + refused + "\n");
    EXPECT_EQ(notices.items.back().text, "Save not written: " + told);
    // The save must not have written through the link either.
    EXPECT_EQ(read_text(secret), "root's own words");
}
#endif

#if !defined(_WIN32)  // fork: no such call on Windows
// Runs `body` in a child process, which must end by exit(); returns how it ended.
std::string run_until_exit(void (*body)()) {
    // Output still buffered when the process forks would otherwise be written twice, once by each
    // process.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        alarm(20);  // a hang fails the test instead of stalling it
        std::freopen("/dev/null", "w", stdout);  // the pool's lines of thousands of saves
        body();
        // A body that returns instead of exiting is reported as status 99.
        _exit(99);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    return "signal " + std::to_string(WTERMSIG(status));
}

// exit() may come from another thread while the game goes on saving (Xlib calls it when the
// display goes away): the process ends with the status given, never with an abort or a hang.
TEST_F(Saving, ExitFromAnotherThreadEndsTheProcessCleanly) {
    // The loop never ends on its own. Only the exit from the detached thread can end the child,
    // while saves keep being queued.
    EXPECT_EQ(run_until_exit([] {
                  init_save_system();
                  std::thread([] {
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                      std::exit(4);
                  }).detach();
                  for (int64_t hour = 0;; hour++) queue_save(false, hour % 24, 0, 1, "Winter 1");
              }),
              "exit status 4");
}
#endif

// The first argument of make_request is its sequence number. Sequence 3 arriving after 5 has been
// written must be skipped, and the file keeps hour 11.
TEST_F(Saving, AnOlderSaveArrivingLateIsNotWritten) {
    Thread worker;
    worker.index = 2;
    ::testing::internal::CaptureStdout();
    save_group_proc(nullptr, &worker, make_request(5, 11, 5.0f, game_dir));
    save_group_proc(nullptr, &worker, make_request(3, 9, 3.0f, game_dir));
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output,
              "Save completed in background thread 2\n"
              "Save skipped in background thread 2: a newer save is already written\n");
    EXPECT_NE(read_text(save_path()).find("\"ingame_hours\": 11,"), std::string::npos);
}

// Both workers wait at the file lock with the first two presses; of the three still queued,
// only the newest may be written at shutdown, and it must end up in the file.
TEST_F(Saving, ShutdownWritesTheNewestWaitingRequestOnly) {
    init_save_system();
    ::testing::internal::CaptureStdout();
    // Holding the save file lock blocks both workers as soon as each has taken a press.
    std::unique_lock file_lock(save_file_lock);
    for (int64_t hour = 1; hour <= 5; hour++) queue_save(false, hour, 0, 1, "Winter 1");
    while (waiting_requests() > 3) std::this_thread::yield();  // both workers hold a request
    // Shutdown waits for the workers, so it runs on its own thread while this one watches the
    // waiting requests.
    std::thread closing(shutdown_save_system);
    while (waiting_requests() > 1) std::this_thread::yield();  // the older waiting ones are dropped
    // The workers can only finish once the lock is released, and shutdown then writes the one
    // request it kept.
    file_lock.unlock();
    closing.join();
    std::string output = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(read_text(save_path()).find("\"ingame_hours\": 5,"), std::string::npos);
    size_t finished = 0;
    // Counts every occurrence. Starting the next search one character past each match avoids
    // finding the same one twice.
    for (size_t at = 0; (at = output.find("Save completed", at)) != std::string::npos; at++) finished++;
    for (size_t at = 0; (at = output.find("Save skipped", at)) != std::string::npos; at++) finished++;
    // The three finished saves are the two the workers held and press 5. Presses 3 and 4 are
    // dropped without being reported.
    EXPECT_EQ(finished, 3u) << output;  // presses 1, 2 and 5
}

using Loading = Save_Folder_Test;

// Replaces only the first occurrence. When there is none, the expectation fails and the text comes
// back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(Loading, LayoutLineEndsOrderAndExtraKeysDoNotMatter) {
    const std::string base = KNOWN_SAVE_TEXT;
    // The header block exactly as it appears in KNOWN_SAVE_TEXT, so that it can be cut out and
    // moved.
    std::string header = "\"header\": {\n\t\t\"version\": 0.1,\n\t\t\"checksum\": 1737981248\n\t}";
    // The header is removed together with its comma, then added back after the state. The state's
    // closing brace then needs a comma of its own.
    std::string reordered = replaced(base, header + ",", "");
    reordered = replaced(reordered, "\n\t}\n}", "\n\t},\n\t" + header + "\n}");
    reordered = replaced(reordered, "\"night_time\": false,\n\t\t\t\"ingame_hours\": 19,",
                         "\"ingame_hours\": 19,\n\t\t\t\"night_time\": false,");
    // Unknown keys, nested and including a null, both inside the time object and before the
    // header.
    std::string extra = replaced(base, "\"days\": 3,", "\"days\": 3, \"weather\": {\"rain\": [1, 2.5, null]},");
    extra = replaced(extra, "{\n\t\"header\"", "{\"mods\": [], \"header\"");

    const std::string variants[] = {
        replaced_all(base, "\t", "    "),
        replaced_all(replaced_all(base, "\n", ""), "\t", ""),
        replaced_all(base, "\n", "\r\n"),
        reordered,
        extra,
    };
    for (const std::string& text : variants) {
        write_text(save_path(), text);
        EXPECT_EQ(load_and_capture(), "save file loaded\nOk!\nsave file version: 0.1\n") << text;
        EXPECT_EQ(ingame_hours, 19);
        EXPECT_EQ(days, 3);
        EXPECT_EQ(player.position.x, 412.5f);
        free_string(&month_name);
        reset_game_globals();
    }
}

// A save opened in Notepad and saved unchanged gains a UTF-8 byte order mark; PowerShell 5 may
// write it as UTF-16.
TEST_F(Loading, AUtf8MarkIsSkippedAndUtf16IsRefusedUntouched) {
    // A UTF-16LE byte order mark, with a zero byte after each ASCII character. That is how the
    // same text looks in UTF-16.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string(KNOWN_SAVE_TEXT)) utf16 += {c, '\0'};
    write_text(save_path(), utf16);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_and_capture(), "failed to load save file\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              folder.string() + "/quol.sav: the file is UTF-16 text and must be saved as UTF-8\n");
    // A refused file is left exactly as it was.
    EXPECT_EQ(read_text(save_path()), utf16);
    EXPECT_EQ(ingame_hours, 0);

    // A UTF-8 byte order mark together with CRLF line ends: the form the file takes after that
    // editor saves it.
    write_text(save_path(), "\xEF\xBB\xBF" + replaced_all(KNOWN_SAVE_TEXT, "\n", "\r\n"));
    ASSERT_EQ(load_and_capture(), "save file loaded\nOk!\nsave file version: 0.1\n");  // else nothing to free
    EXPECT_EQ(ingame_hours, 19);
    free_string(&month_name);
}

TEST_F(Loading, AChangedStateValueIsTamperedAndRestoresNothing) {
    const std::string base = KNOWN_SAVE_TEXT;
    const std::string variants[] = {
        replaced(base, "\"ingame_hours\": 19", "\"ingame_hours\": 18"),
        replaced(base, "\"Summer 2\"", "\"Summar 2\""),
        replaced(base, "\"x\": 412.5", "\"x\": 412.75"),
        replaced(base, "1737981248", "1737981249"),
    };
    for (const std::string& text : variants) {
        write_text(save_path(), text);
        // A checksum that does not match restores nothing. The globals keep the values
        // reset_game_globals gave them.
        EXPECT_EQ(load_and_capture(), "save file loaded\ntampered save file\n") << text;
        EXPECT_EQ(ingame_hours, 0);
        EXPECT_EQ(days, 1);
        EXPECT_EQ(month_name, "Winter 1");
        EXPECT_EQ(player.position.x, 0.0f);
        EXPECT_EQ(read_text(save_path()), text);  // left as it is
    }
    // One notice however often it was found: the same text restarts the shown one.
    ASSERT_EQ(notices.items.size(), 1u);
    EXPECT_EQ(notices.items[0].text,
              "Save not loaded: the file was changed outside the game (tampered save file): " + save_path().string());
}

TEST_F(Loading, AChangedVersionStillLoads) {
    write_text(save_path(), replaced(KNOWN_SAVE_TEXT, "\"version\": 0.1", "\"version\": 0.25"));
    EXPECT_EQ(load_and_capture(), "save file loaded\nOk!\nsave file version: 0.25\n");
    EXPECT_EQ(ingame_hours, 19);
    free_string(&month_name);
}

// The checksum has no key: a player can edit a value and recompute it.
std::string with_recomputed_checksum(const std::string& text) {
    // The text is parsed only to compute the checksum of its state. The two strings the parse
    // allocated are freed before the text is returned.
    auto [save, ok, save_error] = json_parse_string<Game_Save>(text, true, rename_by_note, JSON_NULL_IS_NAN);
    EXPECT_TRUE(ok) << text;
    std::string checksum = std::to_string(get_state_checksum(&save.state));
    free_string(&save.state.saved_at);
    free_string(&save.state.time.month);
    return replaced(text, "1737981248", checksum);
}

// The checksum matches in every case, so only the loader's range checks can refuse these values.
TEST_F(Loading, ValuesTheGameNeverSavesAreRefusedDespiteAMatchingChecksum) {
    struct Crafted {
        const char* from;
        const char* to;
        const char* line;
    };
    // The ranges come from the expected messages: hours 0..23, minutes 0..19, days 1..6.
    // JSON_NULL_IS_NAN turns null into NaN, and 1e39 is beyond the float range, so it becomes Inf.
    const Crafted cases[] = {
        {"\"ingame_hours\": 19", "\"ingame_hours\": 9223372036854775807",
         "\"ingame_hours\" is 9223372036854775807, outside 0..23"},
        {"\"ingame_hours\": 19", "\"ingame_hours\": -1", "\"ingame_hours\" is -1, outside 0..23"},
        {"\"ingame_minutes\": 14", "\"ingame_minutes\": 20", "\"ingame_minutes\" is 20, outside 0..19"},
        {"\"days\": 3", "\"days\": 9223372036854775807", "\"days\" is 9223372036854775807, outside 1..6"},
        {"\"days\": 3", "\"days\": 0", "\"days\" is 0, outside 1..6"},
        {"\"x\": 412.5", "\"x\": null", "\"x\" of the position is NaN, not a finite number"},
        {"\"y\": -96.25", "\"y\": 1e39", "\"y\" of the position is Inf, not a finite number"},
    };
    for (const Crafted& crafted : cases) {
        write_text(save_path(), with_recomputed_checksum(replaced(KNOWN_SAVE_TEXT, crafted.from, crafted.to)));
        EXPECT_EQ(load_and_capture(), std::string("save file loaded\nsave file refused: ") + crafted.line + "\n");
        EXPECT_EQ(ingame_hours, 0);
        EXPECT_EQ(days, 1);
        EXPECT_EQ(month_name, "Winter 1");
        EXPECT_EQ(player.position.x, 0.0f);
    }
}

#if !defined(_WIN32)  // FIFOs and /dev: none on Windows
TEST_F(Loading, ASpecialFileAtTheSavePathFailsAtOnce) {
    // A FIFO would block the open for good, a device would read without end.
    ASSERT_EQ(mkfifo(save_path().c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    // Loading returns at once instead of blocking on the open or reading without end.
    EXPECT_EQ(load_and_capture(), "failed to load save file\n");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("it is a FIFO, not a regular file"), std::string::npos);
    // The reader's first report is the reason shown, not its "Could not read file" after it.
    ASSERT_EQ(notices.items.size(), 1u);
    EXPECT_EQ(notices.items[0].text, "Save not loaded: the file is a FIFO, not a regular file: " + save_path().string());

    // The device is reached through a link, so the check applies to the file the link leads to.
    fs::remove(save_path());
    fs::create_symlink("/dev/zero", save_path());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_and_capture(), "failed to load save file\n");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("it is a character device, not a regular file"),
              std::string::npos);
    EXPECT_EQ(ingame_hours, 0);
}
#endif

// A sparse file claims its size; a file under /proc claims none and reads on without end.
TEST_F(Loading, AFileOverTheReadLimitIsRefused) {
    write_text(save_path(), "");
    // Resizing an empty file makes it one byte longer than the limit. The expected message shows
    // the limit is 67108864 bytes.
    fs::resize_file(save_path(), WHOLE_FILE_LIMIT + 1);
    std::vector<fs::path> files = {save_path()};
#if !defined(_WIN32)  // /proc: none on Windows
    fs::create_symlink("/proc/self/pagemap", folder / "pagemap");
    files.push_back(folder / "pagemap");
#endif
    // The file is read directly, without the load step, so that the reader's own report can be
    // checked.
    for (const fs::path& file : files) {
        String path = tprint("%", file.string());
        ::testing::internal::CaptureStderr();
        auto [save, ok, save_error] = json_parse_file<Game_Save>(path, true, rename_by_note, JSON_NULL_IS_NAN);
        EXPECT_FALSE(ok);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("Could not read file \"" + file.string() +
                                                                 "\": it holds more than 67108864 bytes"),
                  std::string::npos);
    }
    ::testing::internal::CaptureStderr();
    // The game's load path fails on the oversized file too. Its standard error output is captured
    // and thrown away.
    EXPECT_EQ(load_and_capture(), "failed to load save file\n");
    ::testing::internal::GetCapturedStderr();
}

TEST_F(Loading, EmptyOrBrokenFileFailsToLoad) {
    write_text(save_path(), "");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_and_capture(), "failed to load save file\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(notices.items.size(), 1u);
    // An empty file has its own reason. The reader prints nothing for it.
    EXPECT_EQ(notices.items[0].text, "Save not loaded: the file is empty: " + save_path().string());

    write_text(save_path(), "{");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_and_capture(), "failed to load save file\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // the reader stays silent on a lone "{"
    // A lone "{" is reported as text cut short, not as a syntax error.
    EXPECT_EQ(notices.items.back().text,
              "Save not loaded: the file ends before its JSON does (cut short): " + save_path().string());
}

// The player's own edit is pointed at, in the save's own names, never in the reader's words.
TEST_F(Loading, ABrokenOrMisshapenSaveIsNamedWhereItIs) {
    struct Broken {
        std::string text;
        std::string reader_said;  // on standard error, as ever
        std::string why;
    };
    // Each case gives the reader's first line on standard error and the reason the player is
    // shown, with the place in the file counted from 1 for both line and column.
    const Broken cases[] = {
        {"{\"header\": {\"version\": 0.1, \"checksum\": 12,\n  oops }", "",
         "the file is not valid JSON at line 2, column 3"},
        {replaced(KNOWN_SAVE_TEXT, "\t}\n}", "\t},}"), "", "the file is not valid JSON at line 21, column 4"},
        {std::string(KNOWN_SAVE_TEXT) + "},}", "Unexpected trailing characters: },}\n",
         "the file is not valid JSON at line 22, column 2 (more follows the end of its value)"},
        {replaced(KNOWN_SAVE_TEXT, "\"header\": {\n\t\t\"version\": 0.1,\n\t\t\"checksum\": 1737981248\n\t}",
                  "\"header\": [1, 2]"),
         "Cannot parse ARRAY value into type \"Save_Header\". Remaining input is:  [1, 2],\n",
         "\"header\" holds an array where an object belongs (line 2, column 12)"},
        {"[1, 2]", "Cannot parse ARRAY value into type \"Game_Save\". Remaining input is: [1, 2]\u2026\n",
         "the file holds an array where an object belongs (line 1, column 1)"},
        {replaced(KNOWN_SAVE_TEXT, "\"days\": 3", "\"days\": \"3\""),
         "Cannot parse STRING value into type \"s64\". Remaining input is:  \"3\",\n",
         "\"days\" holds a string where a whole number belongs (line 18, column 12)"},
        {replaced(KNOWN_SAVE_TEXT, "1737981248", "17379812480"),
         "The value '17379812480' is out of range. (It must be between 0 and 4294967295.)\n",
         "\"checksum\" holds '17379812480' where a whole number from 0 to 4294967295 belongs (line 4, column 15)"},
    };
    for (const Broken& broken : cases) {
        // The list is cleared for each case so that exactly that case's notice is the one checked.
        notices = {};
        write_text(save_path(), broken.text);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(load_and_capture(), "failed to load save file\n");
        std::string reader_said = ::testing::internal::GetCapturedStderr();
        // Only the first line of standard error is compared, because the reader's remaining input
        // can run on after it.
        EXPECT_EQ(reader_said.substr(0, reader_said.find('\n') + 1), broken.reader_said.substr(0, broken.reader_said.find('\n') + 1));
        EXPECT_EQ(ingame_hours, 0);
        ASSERT_EQ(notices.items.size(), 1u);
        EXPECT_EQ(notices.items[0].text, "Save not loaded: " + broken.why + ": " + save_path().string()) << broken.text;
    }
}

}  // namespace
