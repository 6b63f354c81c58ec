// What the OS layer's per-platform files share, and the hooks its tests use; the game never
// includes this header.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// prefix + "<process id>-<16 random hex digits>" + suffix.
std::string os_unique_name(const std::string& prefix, const std::string& suffix);

// How many names a unique file tries before it gives up.
inline constexpr int UNIQUE_NAME_ATTEMPTS = 64;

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
