/*
 * Reads environment variables through std::getenv; an unset variable reads as empty text here.
 */
#include "os_internal.h"

#include <cstdlib>

std::string os_environment_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Unlike os_environment_text, this tells a variable set to empty text from one that is not set at
// all.
bool os_environment_is_set(const char* name) { return std::getenv(name) != nullptr; }
