#include "os.h"
#include "os_internal.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

// Taken wide: __argv holds only what the code page can say.
std::vector<std::string> os_command_line() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; i++) arguments.push_back(os_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}
