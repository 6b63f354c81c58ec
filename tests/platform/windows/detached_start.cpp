// Starts a program as Explorer, a shortcut or Steam starts one: no console, no standard handles
// handed down. detached_start.exe [--hold FILE] PROGRAM [ARGUMENTS...] waits for it and returns
// its exit status. With --hold, FILE is held open while the program runs, as a log viewer holds
// a log: shared for reading and writing, not for deleting or renaming.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace {

// Skips the argument `rest` starts with (quoted or not) and the blanks after it; returns it unquoted.
std::wstring take_argument(const wchar_t*& rest) {
    std::wstring argument;
    bool quoted = false;
    for (; *rest && (quoted || (*rest != L' ' && *rest != L'\t')); ++rest) {
        if (*rest == L'"') quoted = !quoted;
        else argument += *rest;
    }
    while (*rest == L' ' || *rest == L'\t') ++rest;
    return argument;
}

}  // namespace

int main() {
    const wchar_t* rest = GetCommandLineW();
    take_argument(rest);  // this program's own name
    HANDLE held = INVALID_HANDLE_VALUE;
    if (std::wstring(rest).starts_with(L"--hold ")) {
        take_argument(rest);
        held = CreateFileW(take_argument(rest).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) return 4;
    }
    // The rest of the command line as it was given.
    std::wstring command = rest;
    if (command.empty()) return 2;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process)) {
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return int(status);
}
