// The few operating-system services the game needs, behind plain functions so that the game
// itself never includes a system header. Each concern lives in its own source file, one for each
// system (`<concern>_posix.cpp`, `<concern>_windows.cpp`) where they differ.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The user's profile folder: USERPROFILE when it is set and not empty, otherwise HOME when it is
// set and not empty, otherwise the empty string. The value is returned as the system gives it
// (backslashes on Windows are kept).
std::string os_profile_folder();
// Why os_profile_folder gives none, as "USERPROFILE and HOME are not set" or "USERPROFILE is
// empty and HOME is not set"; empty when it gives one.
std::string os_no_profile_folder_reason();

// The identifier of the running process.
uint32_t os_process_id();

// A monotonic clock reading as a signed count of femtoseconds (10^-15 s) since an arbitrary
// origin that stays fixed for the life of the process. 128 bits keep the count exact for any
// counter frequency; a compiler without __int128 needs a two-word replacement here.
#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 Os_Femtoseconds;
#else
#error "Os_Femtoseconds needs a 128-bit integer type on this compiler"
#endif
inline constexpr int64_t OS_FEMTOSECONDS_PER_SECOND = 1000000000000000;
Os_Femtoseconds os_monotonic_femtoseconds();

// A wall-clock time broken into calendar fields.
struct Os_Calendar_Time {
    int year;         // e.g. 2026
    int month;        // 1..12
    int day;          // 1..31
    int hour;         // 0..23
    int minute;       // 0..59
    int second;       // 0..60 (leap second)
    int millisecond;  // 0..999
};

// The current wall-clock time in UTC.
Os_Calendar_Time os_utc_time();
// The millisecond field (0..999) of the current wall-clock time in UTC, not a count since 1970.
int os_utc_milliseconds();
// The current wall-clock time converted to the local calendar (time zone and daylight saving).
Os_Calendar_Time os_local_time();

// Sleeping blocks the calling thread for at least the given time; zero or less returns at once.
void os_sleep_milliseconds(int64_t milliseconds);
void os_sleep_seconds(double seconds);

// On Windows, where the game is a GUI program and so gets no console of its own: when standard
// output or standard error is neither a file, a pipe nor a character device (a console, NUL),
// attaches to the console of the program that started the game (a command prompt) and writes
// each such stream there, in UTF-8 until the game exits. Redirected streams stay as they are.
// Without such a console (started from Explorer, a shortcut or Steam) such a stream's lines are
// held until os_release_held_output names the folder of their file. Nothing on other systems.
// Called first thing in main, before anything is written.
void os_attach_parent_console();
// Whether lines are held (see above); always false on other systems.
bool os_output_held();
// Moves an earlier "output.txt" in `folder` (UTF-8) to "output.previous.txt", replacing that
// (copies it when another program holds it open; a line on standard output says when it cannot
// be kept), writes the held lines into a new "output.txt" and sends the held streams' later lines there.
// False when the file cannot be made: the lines stay held, so another folder can be tried.
// True at once when nothing is held.
bool os_release_held_output(const std::string& folder);

// An error message in a box with an OK button, brought to the front; returns once the player
// closes it. Windows only: elsewhere, or where no box can be seen, it returns at once.
void os_show_error_message(std::string_view title, std::string_view text);

// The process's arguments as it received them, program path first, in UTF-8.
std::vector<std::string> os_command_line();

// Paths and texts of the OS layer are UTF-8 on every system. On Windows the layer converts them
// to the wide form of the system's calls, so that a profile folder such as "C:\Users\Зоя 山田"
// works whatever the code page.
//
// A path from its UTF-8 text (std::filesystem::path from a narrow string would take the code
// page there).
std::filesystem::path os_path(std::string_view utf8);
// std::fopen of a UTF-8 path.
std::FILE* os_open_file(const char* utf8_path, const char* mode);
// The full path of the running program's file in UTF-8, links resolved; empty when the system
// does not say.
std::string os_executable_path();

// Opening a file for reading, but only a regular file: a FIFO would block the open forever and
// a device such as /dev/zero would read without end. Never blocks.
struct Os_Opened_File {
    std::FILE* file;          // binary mode; null on failure
    int error_code;           // the system's error code of a failed open, 0 otherwise
    const char* not_regular;  // what the path is instead ("a FIFO", "a folder", ...), or null
    int64_t size;             // as the file system reports it; files under /proc report 0
};
Os_Opened_File os_open_regular_file(const char* path);

// The file that writing to `path` should replace: `path` itself, or, when it is a symbolic
// link, the file its chain of links finally names, so that the link stays a link. A link that
// another user owns is not followed: a game run as root with that user's home would otherwise
// write, read and clean up whatever root file the link names.
struct Os_Link_Target {
    std::string path;           // `path` itself when it is no link (or does not exist yet)
    int error_code;             // ENOENT when the last link leads nowhere, ELOOP, ...; 0 otherwise
    const char* not_regular;    // what a link leads to instead of a regular file ("a folder", ...)
    std::string foreign_link;   // the first link on the way owned by neither this process's user
                                // nor root (in a folder of `path` too), not followed; empty if none
    std::string foreign_owner;  // its owner: "name (uid N)", or "uid N" when the user has no name
};
Os_Link_Target os_follow_links(const std::string& path);

// Replaces a file whole, so that it holds its previous text or the new one at any time: when
// the writer dies, the disk fills or the power fails mid-write, and when other instances write at
// the same moment, whatever their process ids. The text goes to a temporary file beside the
// file, named "<name>.<process id>-<random part>.tmp", is pushed to the disk and renamed over
// it. Where `path` is a symbolic link, the file its chain of links finally names takes the text
// and the link stays a link (see os_follow_links: another user's link is not followed). The
// file keeps its permission bits, owner and group where the process may set them; a second hard
// link to it keeps the previous text, since no atomic replacement reaches it. Written in text
// mode: on Windows each line feed becomes CR LF. Windows follows no link here and gives the file
// the folder's inherited access rights.
enum class Os_Replace_Fault {
    NONE,
    FOREIGN_LINK,     // a link another user owns is on the way: link.foreign_link, link.foreign_owner
    LINK_TO_NOTHING,  // the last link leads to link.path, where nothing is
    LINK_UNFOLLOWED,  // a link could not be followed (ELOOP, ...): error
    LINK_TO_NO_FILE,  // the links lead to link.not_regular, not to a regular file
    READ_ONLY,        // no owner write bit (the read-only attribute on Windows): the file is kept
    NOT_CREATED,      // no temporary file: error, std::errc::file_exists when every name tried was taken
    NOT_WRITTEN,      // the temporary file could not be written or pushed to the disk: error
    NOT_RENAMED,      // the rename failed: error, std::errc::no_such_file_or_directory when the temporary
                      // file vanished, is_a_directory for a folder in the file's place,
                      // device_or_resource_busy for a file another program held open past a wait
};
struct Os_Replacement {
    Os_Replace_Fault fault;
    Os_Link_Target link;    // `path`'s links followed: link.path is the file written, or meant to be
    std::string temporary;  // the temporary file, once one was made or tried
    std::error_code error;  // the system's reason, for the faults that have one
};
Os_Replacement os_replace_file(const std::string& path, std::string_view text);
// Removes the temporary files os_replace_file left beside `folder`/`name` when its writer died
// (killed, power cut), and those named "<name>.<process id>.tmp" of earlier versions; beside the
// file the links of that path lead to, only os_replace_file's own, since other programs keep
// their files there. A running writer's file stays; nothing is removed through another user's
// link. Never waits.
void os_remove_leftovers(const std::string& folder, const std::string& name);
