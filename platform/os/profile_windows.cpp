#include "os_internal.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

bool os_environment_is_set(const char* name) {
    std::wstring wide_name = os_wide(name);
    return GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

// Read wide: the narrow environment holds only what the code page can say.
std::string os_environment_text(const char* name) {
    std::wstring wide_name = os_wide(name);
    DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(wide_name.c_str(), value.data(), size));
    return os_utf8(value);
}
