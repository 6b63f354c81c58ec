/*
 * Decides where saves may go. get_game_dir builds the game folder from the system's profile
 * folder, or returns empty and records why in saving_off_reason, and saving_enabled treats an
 * empty game_dir as saving off. The remaining helpers phrase refusals and paths for notices and
 * logs.
 */
#include "file_management/dir_manager.h"

#include "os.h"
#include "ui_management/notices.h"

String game_dir;
String saving_off_reason;

String get_game_dir() {
    std::string profile = os_profile_folder();
    if (profile.empty()) {
        // Without a profile folder the save path would land in the root folder.
        free_string(&saving_off_reason);
        // Freeing first lets a repeated call replace the earlier reason rather than pile up
        // copies.
        saving_off_reason = copy_string(os_no_profile_folder_reason());
        log_message(saving_off_text(), LOG_FLAG_WARNING);
        return {};
    }
    return sprint("%/Saved Games/%", profile, "quol");
}

bool saving_enabled() { return !game_dir.empty(); }

String saving_off_text() { return tprint("Saving is off: %", saving_off_reason); }

constexpr std::string_view NOT_THE_PLAYERS = "not by the user the game runs as or by root";

String foreign_link_text(const Os_Link_Target& target) {
    return tprint("the link \"%\" is owned by %, %", target.foreign_link, target.foreign_owner, NOT_THE_PLAYERS);
}

String foreign_link_words(const Os_Link_Target& target) {
    return tprint("the link is owned by %, %", target.foreign_owner, NOT_THE_PLAYERS);
}

std::string shown_path(std::string_view path) { return player_path(path, game_dir.view(), PLAYER_PATH_SEPARATOR); }
