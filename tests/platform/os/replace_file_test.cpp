// Replacing a file whole and cleaning up what dead writers left: links, permissions and locks.
#include "os.h"
#include "os_internal.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "portable_test_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> sorted_files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct Replacing : ::testing::Test {
    fs::path folder;
    void SetUp() override { folder = make_temporary_folder("quol_replace_"); }
    void TearDown() override { fs::remove_all(folder); }
    fs::path file() const { return folder / "quol.sav"; }
    void remove_leftovers() { os_remove_leftovers(folder.string(), "quol.sav"); }
};

// Another writer still has its temporary file open; everything else named like a temporary
// file is a leftover when it is a regular file, and not ours to touch otherwise.
TEST_F(Replacing, LeftoversGoAndAllElseStays) {
    const char* leftovers[] = {"quol.sav.4242.tmp", "quol.sav.4242-00000000deadbeef.tmp"};
    for (const char* name : leftovers) write_text(folder / name, "{\"header\": ");
    Os_Unique_File live = os_create_unique_file((folder / "quol.sav.").string(), ".tmp");
    ASSERT_NE(live.file, nullptr) << live.error.message();
    std::fputs("{", live.file);
    std::fflush(live.file);
#if !defined(_WIN32)  // FIFOs: none on Windows; symbolic links need a privilege there
    ASSERT_EQ(mkfifo((folder / "quol.sav.4343.tmp").c_str(), 0600), 0);
    write_text(folder / "linked", "kept");
    fs::create_symlink(folder / "linked", folder / "quol.sav.4444-00000000deadbeef.tmp");
#endif
    fs::create_directory(folder / "quol.sav.4545.tmp");
    write_text(folder / "quol.sav.bak", "kept");
    std::vector<fs::path> kept = sorted_files_in(folder);
    std::erase_if(kept, [&](const fs::path& path) { return path.filename().string().find("quol.sav.4242") == 0; });

    remove_leftovers();
    EXPECT_EQ(sorted_files_in(folder), kept);
    // And a replacement works beside all of them.
    EXPECT_EQ(os_replace_file(file().string(), "{}").fault, Os_Replace_Fault::NONE);
    EXPECT_EQ(read_text(file()), "{}");
#if !defined(_WIN32)
    EXPECT_EQ(read_text(folder / "linked"), "kept");
#endif
    os_discard_unique_file(&live);
}

#if !defined(_WIN32)  // links, permission bits and flock as POSIX has them
fs::perms permissions_of(const fs::path& file) { return fs::status(file).permissions(); }

// Players link the save into a synced or backed-up folder: the link must stay a link and the
// file it names must take every replacement, with the permission bits it has.
TEST_F(Replacing, ALinkStaysALinkAndItsFileTakesTheNewText) {
    const fs::path synced = folder / "synced";
    fs::create_directories(synced / "deeper");
    struct Linked {
        std::vector<std::pair<fs::path, fs::path>> links;  // where, what it holds
        fs::path file;
    };
    const Linked cases[] = {
        {{{file(), synced / "quol.sav"}}, synced / "quol.sav"},
        // A chain of two, each relative to its own folder.
        {{{file(), "synced/middle"}, {synced / "middle", "deeper/real.sav"}}, synced / "deeper" / "real.sav"},
    };
    // Neither what a new file gets under a usual umask nor what a link shows.
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    for (const Linked& linked : cases) {
        write_text(linked.file, "");
        fs::permissions(linked.file, kept);
        for (const auto& [where, target] : linked.links) fs::create_symlink(target, where);

        for (const char* text : {"first", "second"}) {
            Os_Replacement replaced = os_replace_file(file().string(), text);
            EXPECT_EQ(replaced.fault, Os_Replace_Fault::NONE) << replaced.error.message();
            EXPECT_EQ(replaced.link.path, linked.file.string());
        }
        for (const auto& [where, target] : linked.links) {
            EXPECT_TRUE(fs::is_symlink(where)) << where;
            if (fs::is_symlink(where)) {
                EXPECT_EQ(fs::read_symlink(where), target);
            }
        }
        EXPECT_EQ(read_text(linked.file), "second") << linked.file;
        EXPECT_EQ(permissions_of(linked.file), kept);

        std::vector<fs::path> left = sorted_files_in(linked.file.parent_path());
        std::erase_if(left, [](const fs::path& file) { return file.extension() != ".tmp"; });
        EXPECT_EQ(left, std::vector<fs::path>{});
        for (const auto& [where, target] : linked.links) fs::remove(where);
        fs::remove(linked.file);
    }
}

TEST_F(Replacing, TheFileKeepsItsPermissionBitsAndOwner) {
    write_text(file(), "");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    const bool may_set_owner = geteuid() == 0;
    const uid_t other_user = 65534;  // nobody
    if (may_set_owner) {
        ASSERT_EQ(chown(file().c_str(), other_user, other_user), 0);
    }

    EXPECT_EQ(os_replace_file(file().string(), "new").fault, Os_Replace_Fault::NONE);
    EXPECT_EQ(permissions_of(file()), fs::perms::owner_read | fs::perms::owner_write);
    struct stat info;
    ASSERT_EQ(stat(file().c_str(), &info), 0);
    if (may_set_owner) {
        EXPECT_EQ(info.st_uid, other_user);
        EXPECT_EQ(info.st_gid, other_user);
    }
    EXPECT_EQ(read_text(file()), "new");
}

// Every mode the temporary file had when it was locked, right at its creation.
mode_t modes_at_creation = 0;
int flock_noting_the_mode(int descriptor, int operation) {
    struct stat info;
    if (fstat(descriptor, &info) == 0) modes_at_creation |= info.st_mode & 0777;
    return flock(descriptor, operation);
}

// Another local user must not read a private file through its temporary file, even in the
// instant after its creation. A first file still gets what the umask leaves.
TEST_F(Replacing, APrivateFileIsPrivateFromItsTemporaryFilesCreation) {
    const mode_t previous_umask = umask(022);
    auto real_flock = os_posix_flock;
    os_posix_flock = flock_noting_the_mode;
    write_text(file(), "");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    modes_at_creation = 0;
    EXPECT_EQ(os_replace_file(file().string(), "private").fault, Os_Replace_Fault::NONE);
    const mode_t private_creation = modes_at_creation;
    fs::remove(file());
    EXPECT_EQ(os_replace_file(file().string(), "first").fault, Os_Replace_Fault::NONE);
    os_posix_flock = real_flock;
    umask(previous_umask);

    EXPECT_EQ(private_creation & ~mode_t(0600), 0u) << std::oct << private_creation;
    EXPECT_EQ(permissions_of(file()), fs::perms(0644));
}

// A link that leads nowhere or to no regular file: the replacement fails and says why; the link
// is left as the player made it.
TEST_F(Replacing, ALinkToNothingOrNoFileIsRefusedAndKept) {
    const fs::path away = folder / "away";
    fs::create_directory(folder / "a_folder");
    struct Refused {
        fs::path target;
        Os_Replace_Fault fault;
        fs::path where;  // where the links lead
    };
    const Refused cases[] = {
        {away, Os_Replace_Fault::LINK_TO_NOTHING, away},
        {folder / "a_folder", Os_Replace_Fault::LINK_TO_NO_FILE, folder / "a_folder"},
        {file(), Os_Replace_Fault::LINK_UNFOLLOWED, file()},
    };
    for (const Refused& refused : cases) {
        fs::create_symlink(refused.target, file());
        Os_Replacement replaced = os_replace_file(file().string(), "{}");
        EXPECT_EQ(replaced.fault, refused.fault) << refused.target;
        EXPECT_EQ(replaced.link.path, refused.where.string());
        EXPECT_TRUE(fs::is_symlink(file()));
        EXPECT_FALSE(fs::exists(away));
        fs::remove(file());
        EXPECT_EQ(sorted_files_in(folder), std::vector<fs::path>{folder / "a_folder"});
    }
    fs::create_symlink(folder / "a_folder", file());
    EXPECT_STREQ(os_replace_file(file().string(), "{}").link.not_regular, "a folder");
    fs::remove(file());
    fs::create_symlink(file(), file());
    EXPECT_EQ(os_replace_file(file().string(), "{}").error, std::errc::too_many_symbolic_link_levels);
}

std::string owner_text(uid_t user) {
    const passwd* entry = getpwuid(user);
    std::string number = "uid " + std::to_string(user);
    return entry ? std::string(entry->pw_name) + " (" + number + ")" : number;
}

// Everything in `folder`: names, bytes and permission bits.
std::string snapshot(const fs::path& folder) {
    std::string text;
    for (const fs::path& file : sorted_files_in(folder)) {
        text += file.filename().string() + " " + std::to_string(int(permissions_of(file))) + " " + read_text(file) + "\n";
    }
    return text;
}

// A game run as root with another user's home: that user's link, directly at the path or
// further down the chain, could lead to any file of root's. Nothing is written or removed
// through it.
TEST_F(Replacing, ALinkOfAnotherUserIsRefusedAndItsTargetUntouched) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    const uid_t other_user = 65534;  // nobody
    const fs::path elsewhere = folder / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path secret = elsewhere / "secret";

    struct Planted {
        std::vector<std::pair<fs::path, fs::path>> links;  // where, what it holds
        fs::path foreign;                                  // the one another user owns
    };
    const Planted cases[] = {
        {{{file(), secret}}, file()},
        {{{file(), "middle"}, {folder / "middle", secret}}, folder / "middle"},
    };
    for (const Planted& planted : cases) {
        write_text(secret, "root's own words");
        fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
        write_text(elsewhere / "secret.4242-00000000deadbeef.tmp", "{");
        const std::string before = snapshot(elsewhere);
        for (const auto& [where, target] : planted.links) fs::create_symlink(target, where);
        ASSERT_EQ(lchown(planted.foreign.c_str(), other_user, other_user), 0);

        remove_leftovers();
        EXPECT_EQ(snapshot(elsewhere), before);
        Os_Replacement replaced = os_replace_file(file().string(), "{}");
        EXPECT_EQ(replaced.fault, Os_Replace_Fault::FOREIGN_LINK);
        EXPECT_EQ(replaced.link.foreign_link, planted.foreign.string());
        EXPECT_EQ(replaced.link.foreign_owner, owner_text(other_user));

        EXPECT_EQ(snapshot(elsewhere), before);
        for (const auto& [where, target] : planted.links) {
            EXPECT_TRUE(fs::is_symlink(where)) << where;
            if (fs::is_symlink(where)) {
                EXPECT_EQ(fs::read_symlink(where), target);
            }
            fs::remove(where);
        }
    }

    // A folder on the way is followed as well: another user's folder aimed at root's own.
    write_text(elsewhere / "quol.sav", "root's own words");
    write_text(elsewhere / "quol.sav.4242.tmp", "{");
    const std::string before = snapshot(elsewhere);
    const fs::path linked_folder = folder / "Saved Games";
    fs::create_directory_symlink(elsewhere, linked_folder);
    ASSERT_EQ(lchown(linked_folder.c_str(), other_user, other_user), 0);
    os_remove_leftovers(linked_folder.string(), "quol.sav");
    Os_Replacement replaced = os_replace_file((linked_folder / "quol.sav").string(), "{}");
    EXPECT_EQ(replaced.fault, Os_Replace_Fault::FOREIGN_LINK);
    EXPECT_EQ(replaced.link.foreign_link, linked_folder.string());
    EXPECT_EQ(snapshot(elsewhere), before);
}

// Beside a linked file, only unique names are leftovers: earlier versions never wrote there,
// and other programs keep their files there.
TEST_F(Replacing, LeftoversGoBesideALinkedFileToo) {
    const fs::path synced = folder / "synced";
    fs::create_directory(synced);
    write_text(synced / "real.sav", "");
    fs::create_symlink(synced / "real.sav", file());
    const fs::path leftover = synced / "real.sav.4242-00000000deadbeef.tmp";
    write_text(leftover, "{");
    const fs::path others[] = {synced / "real.sav.4242.tmp", synced / "real.sav.backup.tmp",
                               synced / "quol.sav.4242-00000000deadbeef.tmp"};
    for (const fs::path& other : others) write_text(other, "kept");

    remove_leftovers();
    EXPECT_FALSE(fs::exists(leftover));
    for (const fs::path& other : others) EXPECT_EQ(read_text(other), "kept") << other;
}

int locks_fail(int, int) {
    errno = ENOLCK;
    return -1;
}

// Where locks fail (ENOLCK) or other machines' locks do not show, a file written to in the
// last minute may be a live writer's.
TEST_F(Replacing, WhereLocksFailOnlyLeftoversIdleForAMinuteGo) {
    const fs::path idle = folder / "quol.sav.4242-00000000deadbeef.tmp";
    const fs::path recent = folder / "quol.sav.4343-00000000feedbeef.tmp";
    write_text(idle, "{");
    write_text(recent, "{");
    fs::last_write_time(idle, fs::file_time_type::clock::now() - std::chrono::seconds(61));

    auto real_flock = os_posix_flock;
    os_posix_flock = locks_fail;
    remove_leftovers();
    Os_Replace_Fault fault = os_replace_file(file().string(), "{}").fault;
    os_posix_flock = real_flock;

    EXPECT_FALSE(fs::exists(idle));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_EQ(fault, Os_Replace_Fault::NONE);
}

// The file server's clock two minutes behind this machine's: every time it gives a file reads
// two minutes earlier here.
int server_two_minutes_behind(int descriptor, struct stat* info) {
    int result = fstat(descriptor, info);
    info->st_mtim.tv_sec -= 120;
    return result;
}

// The minute without writes is the file system's: a machine whose clock runs ahead of the
// file server's must not take a live writer's file for abandoned.
TEST_F(Replacing, WhereLocksFailAClockAheadOfTheFileServerTakesNoLiveWritersFile) {
    const fs::path idle = folder / "quol.sav.4242-00000000deadbeef.tmp";
    const fs::path live = folder / "quol.sav.4343-00000000feedbeef.tmp";
    write_text(idle, "{");
    write_text(live, "{");
    fs::last_write_time(idle, fs::file_time_type::clock::now() - std::chrono::seconds(61));

    auto real_flock = os_posix_flock;
    auto real_fstat = os_posix_fstat;
    os_posix_flock = locks_fail;
    os_posix_fstat = server_two_minutes_behind;
    remove_leftovers();
    os_posix_flock = real_flock;
    os_posix_fstat = real_fstat;

    EXPECT_FALSE(fs::exists(idle));
    EXPECT_EQ(sorted_files_in(folder), std::vector<fs::path>{live});  // and nothing of the clean-up's own
}

// A player outside the file's group cannot give the new file that group: the player's own
// group must not take its rights instead.
TEST_F(Replacing, TheFilesGroupRightsGoToNoOtherGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can play a player outside the file's group";
    constexpr uid_t player = 65534;  // nobody, whose only group is nogroup
    constexpr gid_t staff = 4242;
    write_text(file(), "");
    ASSERT_EQ(chown(folder.c_str(), player, player), 0);
    ASSERT_EQ(chown(file().c_str(), player, staff), 0);
    ASSERT_EQ(chmod(file().c_str(), 0660), 0);

    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(player) != 0 || setuid(player) != 0) _exit(2);
        _exit(os_replace_file(file().string(), "saved").fault == Os_Replace_Fault::NONE ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat info;
    ASSERT_EQ(stat(file().c_str(), &info), 0);
    EXPECT_EQ(read_text(file()), "saved");
    const mode_t bits = info.st_mode & 0777;
    EXPECT_TRUE(bits == 0600 || (bits == 0660 && info.st_gid == staff))
        << std::oct << bits << std::dec << " group " << info.st_gid;
}
#endif

}  // namespace
