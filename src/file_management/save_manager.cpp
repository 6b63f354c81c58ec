#include "file_management/save_manager.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "file_management/dir_manager.h"
#include "modules/Time/module.h"
#include "modules/json/typed.h"
#include "os.h"
#include "player/player.h"
#include "sha256_variant.h"
#include "time_management/day_night_cycle.h"
#include "ui_management/draw_ui.h"
#include "ui_management/notices.h"

Thread_Group save_group;
std::mutex save_file_lock;
int64_t last_queued_sequence = 0;
int64_t written_sequence = 0;

namespace {

constexpr uint64_t SAVE_JSON_FLAGS = JSON_NULL_IS_NAN;
constexpr std::string_view SAVE_FILE_NAME = "quol.sav";

// The pool's life, which exit() may end from any thread but a save worker: queue_save and the
// start of a shutdown take save_system_lock, so that no save is added once the shutdown has begun.
enum class Save_System_State { NOT_STARTED, RUNNING, STOPPED };
std::mutex save_system_lock;
Save_System_State save_system_state = Save_System_State::NOT_STARTED;
bool refused_save_reported = false;

// Requests and their strings come from the heap whatever the caller's allocator is, because
// another thread frees them.
std::pmr::memory_resource* request_allocator() { return std::pmr::new_delete_resource(); }

void free_request(Save_Request* request) {
    free_string(&request->month, request_allocator());
    free_string(&request->game_dir, request_allocator());
    delete request;
}

// The save file's path in a game folder, in this thread's temporary storage.
String save_file_path(String folder) { return tprint("%/%", folder, SAVE_FILE_NAME); }

// Why a save was not written: the line standard output has always shown, and the same in the
// player's words, reason first, then the file it concerns. Empty `line` on success.
struct Save_Failure {
    String line;
    String reason;
    std::string path;
};

constexpr std::string_view READ_ONLY = "the save file is read-only";

// The failure of a replacement of the save file at `path`, in words of the game rather than the
// system's.
Save_Failure save_failure(String path, const Os_Replacement& replaced) {
    if (replaced.fault == Os_Replace_Fault::NONE) return {};
    const Os_Link_Target& link = replaced.link;
    const std::string& file = link.path;  // where the links lead
    const std::string message = replaced.error.message();
    switch (replaced.fault) {
        case Os_Replace_Fault::FOREIGN_LINK:
            return {tprint("could not save: %", foreign_link_text(link)), foreign_link_words(link), link.foreign_link};
        case Os_Replace_Fault::LINK_TO_NOTHING:
            return {tprint("could not save through the link \"%\": \"%\" does not exist", path, file),
                    "the save file is a link to a file that does not exist", file};
        case Os_Replace_Fault::LINK_UNFOLLOWED:
            return {tprint("could not follow the link \"%\": %", path, message),
                    tprint("its link could not be followed (%)", message), std::string(path.view())};
        case Os_Replace_Fault::LINK_TO_NO_FILE:
            return {tprint("could not save through the link \"%\": \"%\" is %, not a regular file", path, file,
                           link.not_regular),
                    tprint("the save file is a link to %, not to a file", link.not_regular), file};
        case Os_Replace_Fault::READ_ONLY:
            return {tprint("could not replace \"%\": %", file, READ_ONLY), READ_ONLY, file};
        case Os_Replace_Fault::NOT_CREATED:
            if (replaced.error == std::errc::file_exists) {
                return {tprint("could not create a temporary file beside \"%\": every name tried was taken", file),
                        "no name was free for a temporary file beside the save file", file};
            }
            return {tprint("could not create \"%\": %", replaced.temporary, message),
                    tprint("a temporary file could not be made beside the save file (%)", message), file};
        case Os_Replace_Fault::NOT_WRITTEN:
            return {tprint("could not write \"%\": %", replaced.temporary, message),
                    tprint("the save could not be written beside the save file (%)", message), file};
        case Os_Replace_Fault::NONE:
        case Os_Replace_Fault::NOT_RENAMED:
            break;
    }
    if (replaced.error == std::errc::no_such_file_or_directory) {
        return {tprint("could not rename \"%\" over the save: it has vanished", replaced.temporary),
                "the new save vanished before it could replace the save file", file};
    }
    if (replaced.error == std::errc::is_a_directory) {
        return {tprint("could not replace \"%\": it is a folder, not a file", file), "the save file is a folder, not a file",
                file};
    }
    if (replaced.error == std::errc::device_or_resource_busy) {
        return {tprint("could not replace \"%\": another program holds it open", file),
                "another program holds the save file open", file};
    }
    return {tprint("could not replace \"%\": %", file, message),
            tprint("the save file could not be replaced (%)", message), file};
}

enum class Save_Outcome { WRITTEN, SUPERSEDED, FAILED };

Save_Outcome write_save_file(String path, String text, int64_t sequence, Save_Failure* failure) {
    std::lock_guard lock(save_file_lock);
    // Two saves may run at once; the later key press must win whichever finishes last.
    if (sequence < written_sequence) return Save_Outcome::SUPERSEDED;
    *failure = save_failure(path, os_replace_file(std::string(path.view()), text.view()));
    if (failure->line.count > 0) return Save_Outcome::FAILED;
    written_sequence = sequence;
    return Save_Outcome::WRITTEN;
}

bool drop_superseded_request(void* work, void*) {
    auto* request = static_cast<Save_Request*>(work);
    if (request->sequence == last_queued_sequence) return false;
    free_request(request);
    return true;
}

// The checksum has no key, so anyone can edit a save and recompute it: take only values that
// the game's own clock and movement can have saved. Returns why the state is refused, or an
// empty string.
String refused_value(const Game_State& state) {
    struct Kept_Range {
        const char* member;
        int64_t value, lowest, highest;
    };
    const Game_Time& time = state.time;
    const Kept_Range ranges[] = {
        {"ingame_hours", time.ingame_hours, 0, 23},
        {"ingame_minutes", time.ingame_minutes, 0, int64_t(SECONDS_PER_INGAME_HOUR) - 1},
        {"days", time.days, 1, 6},
    };
    for (const Kept_Range& range : ranges) {
        if (range.value < range.lowest || range.value > range.highest) {
            return tprint("\"%\" is %, outside %..%", range.member, range.value, range.lowest, range.highest);
        }
    }
    // A lost position (null reads as NaN, 1e39 as infinity) could never be walked back from.
    Vector2 position = state.player.position;
    if (!std::isfinite(position.x)) return tprint("\"x\" of the position is %, not a finite number", position.x);
    if (!std::isfinite(position.y)) return tprint("\"y\" of the position is %, not a finite number", position.y);
    return {};
}

// The save's JSON, as the file holds it and as the checksum reads the state: written any other
// way for one of them, every save would read as tampered.
template <typename T>
String save_json_text(const T& value) {
    return json_write_string(value, "\t", member_has_ignore_note, rename_by_note, SAVE_JSON_FLAGS);
}

void free_loaded_state(Game_State* state) {
    free_string(&state->saved_at);
    free_string(&state->time.month);
}

}  // namespace

uint32_t get_state_checksum(const Game_State* state) {
    String text = save_json_text(*state);
    uint32_t words[8];
    sha256_variant_words(reinterpret_cast<const unsigned char*>(text.data), int32_t(text.count), words);
    free_string(&text);
    return words[0];
}

Game_Save make_game_save(const Save_Request* request, String saved_at) {
    Game_State state;
    state.saved_at = saved_at;
    state.player.position = request->position;
    state.time = {request->night_time, request->ingame_hours, request->ingame_minutes, request->days, request->month};

    Game_Save save;
    save.header = {SAVE_VERSION, get_state_checksum(&state)};
    save.state = state;
    return save;
}

void init_save_system() {
    std::lock_guard lock(save_system_lock);
    quol_assert(save_system_state != Save_System_State::RUNNING && save_group.worker_count == 0,
                "init_save_system called while the save workers run: shut them down first");
    // Temporary files whose writer died mid-save (killed, power cut) would pile up for good.
    if (saving_enabled()) os_remove_leftovers(std::string(game_dir.view()), std::string(SAVE_FILE_NAME));
    init(&save_group, SAVE_WORKER_COUNT, save_group_proc, true, SAVE_WORKER_TEMPORARY_STORAGE);
    start(&save_group);
    save_system_state = Save_System_State::RUNNING;
    refused_save_reported = false;
    // The process may also end through exit() from another thread (Xlib calls it when the display
    // goes away): the save being written is finished and the workers are joined before their
    // threads are destroyed, which would otherwise abort the process.
    static bool exit_hook_set = false;
    if (!exit_hook_set) exit_hook_set = std::atexit(shutdown_save_system) == 0;
}

void queue_save(bool is_night, int64_t hours, int64_t minutes, int64_t day_counter, String month) {
    if (!saving_enabled()) {
        // Without a game folder the save would land in the root folder. Start-up has said why on
        // standard output; the player is told at every press.
        show_notice(saving_off_text());
        return;
    }
    std::lock_guard lock(save_system_lock);
    quol_assert(save_system_state != Save_System_State::NOT_STARTED,
                "queue_save called before init_save_system started the save workers");
    if (save_system_state != Save_System_State::RUNNING) {
        // exit() from another thread began the shutdown, which must end.
        if (!refused_save_reported) print("Save not taken: the save system is shutting down.\n");
        refused_save_reported = true;
        show_notice("Save not taken: the save system is shutting down.");
        return;
    }

    auto* request = new Save_Request{};
    request->night_time = is_night;
    request->ingame_hours = hours;
    request->ingame_minutes = minutes;
    request->days = day_counter;
    request->month = copy_string(month, request_allocator());
    request->game_dir = copy_string(game_dir, request_allocator());
    request->position = player.position;
    request->sequence = ++last_queued_sequence;
    add_work(&save_group, request);
}

Thread_Continue_Status save_group_proc(Thread_Group*, Thread* thread, void* work) {
    auto* request = static_cast<Save_Request*>(work);
    Game_Save save = make_game_save(request, get_date_time());
    String text = save_json_text(save);

    String path = save_file_path(request->game_dir);
    Save_Failure failure;
    switch (write_save_file(path, text, request->sequence, &failure)) {
        case Save_Outcome::WRITTEN:
            print("Save completed in background thread %\n", thread->index);
            break;
        case Save_Outcome::SUPERSEDED:
            print("Save skipped in background thread %: a newer save is already written\n", thread->index);
            break;
        case Save_Outcome::FAILED:
            print("Save failed in background thread %: %\n", thread->index, failure.line);
            show_notice(tprint("Save not written: %", failure.reason), shown_path(failure.path));
            break;
    }

    free_string(&text);
    free_request(request);
    return Thread_Continue_Status::CONTINUE;
}

void shutdown_save_system() {
    bool first = false;
    {
        std::lock_guard lock(save_system_lock);
        first = save_system_state == Save_System_State::RUNNING;
        if (first) save_system_state = Save_System_State::STOPPED;
    }
    // The newest waiting request holds the latest state; the older ones would only be overwritten.
    if (first) drop_waiting_work(&save_group, drop_superseded_request, nullptr);
    shutdown(&save_group);
}

namespace {

// Tells the player why the save file was not loaded.
void refuse_save(String path, String why) { show_notice(tprint("Save not loaded: %", why), shown_path(path.view())); }

}  // namespace

void load_save() {
    if (!saving_enabled()) return;  // never read a save from the root folder
    String path = save_file_path(game_dir);
    // Not even a parse error may quote what another user's link leads to.
    if (Os_Link_Target target = os_follow_links(std::string(path.view())); !target.foreign_link.empty()) {
        print("failed to load save file: %\n", foreign_link_text(target));
        show_notice(tprint("Save not loaded: %", foreign_link_words(target)), shown_path(target.foreign_link));
        return;
    }
    auto [save, ok, error] = json_parse_file<Game_Save>(path, true, rename_by_note, SAVE_JSON_FLAGS);
    if (!ok) {
        print("failed to load save file\n");
        refuse_save(path, error.words);
        free_loaded_state(&save.state);
        return;
    }
    print("save file loaded\n");

    if (get_state_checksum(&save.state) != save.header.checksum) {
        print("tampered save file\n");
        refuse_save(path, "the file was changed outside the game (tampered save file)");
        free_loaded_state(&save.state);
        return;
    }
    if (String why = refused_value(save.state); why.count > 0) {
        print("save file refused: %\n", why);
        refuse_save(path, why);
        free_loaded_state(&save.state);
        return;
    }
    print("Ok!\n");
    print("save file version: %\n", save.header.version);

    ingame_hours = save.state.time.ingame_hours;
    ingame_minutes = float(save.state.time.ingame_minutes);
    night_time = save.state.time.night_time;
    days = save.state.time.days;
    month_name = save.state.time.month;  // stays allocated: the clock's label now
    player.position = save.state.player.position;
    free_string(&save.state.saved_at);
}
