// What the OS layer's per-platform files share, and the hooks its tests use; the game never
// includes this header.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// prefix + "<process id>-<16 random hex digits>" + suffix.
std::string os_unique_name(const std::string& prefix, const std::string& suffix);

// How many names a unique file tries before it gives up.
inline constexpr int UNIQUE_NAME_ATTEMPTS = 64;
// The length of the random part, in lowercase hex digits.
inline constexpr size_t UNIQUE_NAME_RANDOM_DIGITS = 16;
// What the names of os_replace_file's temporary files end with.
inline constexpr std::string_view REPLACEMENT_SUFFIX = ".tmp";

// A file made to be renamed over another one. Its name is new (created exclusively, never
// through a link) and unique to this writer whatever the process ids, and until it is committed
// or discarded no other process takes it for a leftover (see os_remove_abandoned_file).
struct Os_Unique_File {
    std::FILE* file;    // text mode; null on failure
    std::string path;   // prefix + "<process id>-<random part>" + suffix
    std::error_code error;  // why the creation failed; std::errc::file_exists when every name
                            // tried was taken
};
// `model` is the file it is to replace, or null: so that no one else reads it before it has the
// model's permissions, it starts with the model's owner bits only. Without a model it gets what
// the umask leaves of 0666.
Os_Unique_File os_create_unique_file(const std::string& prefix, const std::string& suffix,
                                     const char* model = nullptr);
// Renames the file over `target`, replacing it, and closes it. On failure the file is removed;
// std::errc::is_a_directory tells a folder in the target's place, and
// std::errc::device_or_resource_busy a target another program held open past the wait.
std::error_code os_commit_unique_file(Os_Unique_File* unique, const char* target);
// Closes the file and removes it.
void os_discard_unique_file(Os_Unique_File* unique);
// Removes `path` when it is a regular file that no writer holds any more: a unique file whose
// process died before committing it, or any file no writer locked. Where a writer's hold cannot
// be seen for sure (a network file system, failing locks), only a file not written to for a
// minute by the file system's own clock, since this machine's may run ahead of a file server's:
// that clock is read from a unique file named from `probe_prefix` and `probe_suffix` (as
// os_create_unique_file names them), written beside `path` and removed at once. Never opens
// anything else and never waits. Returns true when the file was removed.
bool os_remove_abandoned_file(const std::filesystem::path& path, const std::filesystem::path& probe_prefix,
                              const std::filesystem::path& probe_suffix);
// Calls os_remove_abandoned_file on each file of `folder` named as os_create_unique_file names
// them with `prefix` and REPLACEMENT_SUFFIX, and with `process_id_alone_too`, also those named
// prefix + "<process id>" + REPLACEMENT_SUFFIX, as earlier versions named theirs.
void os_remove_abandoned_files(const std::filesystem::path& folder, const std::filesystem::path& prefix,
                               bool process_id_alone_too);

// The environment variable `name` (ASCII) in UTF-8; empty when it is unset.
std::string os_environment_text(const char* name);
// Whether the environment variable `name` (ASCII) is set, be it empty.
bool os_environment_is_set(const char* name);

// A count of seconds since 1970 as calendar fields, in UTC or in the local time zone.
std::tm os_utc_fields(std::time_t seconds);
std::tm os_local_fields(std::time_t seconds);

#if defined(_WIN32)
// UTF-8 and the wide form of the system's calls. Invalid UTF-8 converts to U+FFFD.
std::wstring os_wide(std::string_view utf8);
std::string os_utf8(std::wstring_view wide);
// Holds what standard output and/or standard error write until os_release_held_output.
void os_hold_output(bool output, bool error);
#else
// The lock call of the POSIX files (flock), a value so that tests can play a file system whose
// locks fail.
extern int (*os_posix_flock)(int descriptor, int operation);
// The status call (fstat) through which the clean-up reads files' times, a value so that tests
// can play a file server whose clock differs from this machine's.
struct stat;
extern int (*os_posix_fstat)(int descriptor, struct stat* info);
#endif
