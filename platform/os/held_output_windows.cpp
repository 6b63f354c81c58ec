// A game started with nowhere to write its lines (from Explorer, a shortcut or Steam): they go
// into a file beside the log, so that a player has something to send.
#include "os.h"
#include "os_internal.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <system_error>

namespace {

bool output_held = false;
bool error_held = false;
// The write end of the pipe the held streams write into; -1 when none could be made. The lines
// wait in memory, not in a temporary file: TEMP may name a folder that is gone.
int hold_descriptor = -1;
HANDLE hold_pipe = nullptr;    // its read end
HANDLE hold_reader = nullptr;  // the thread that reads it, so that no write waits for a reader
std::string held_lines;
// Lines held this long will never find a file: the rest is read and dropped.
constexpr size_t HELD_LINES_LIMIT = size_t(4) << 20;

// Points `stream`, whose descriptor is `number` by rights, at `descriptor`.
bool point_stream_at(std::FILE* stream, int number, DWORD which, int descriptor) {
    std::fflush(stream);
    if (_fileno(stream) < 0) {
        // A GUI program started without standard handles gets streams without a descriptor.
#if defined(_UCRT)
        if (!std::freopen("NUL", "wb", stream)) return false;
        number = _fileno(stream);
#else
        // msvcrt (Wine's too) refuses to reopen such a stream, but takes the descriptor as given.
        stream->_file = number;
#endif
    } else {
        number = _fileno(stream);
    }
    if (_dup2(descriptor, number) != 0) return false;
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(number)));
    // Unbuffered, so that the two streams' lines stay in order and a crash loses none.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return true;
}

// Moved above the standard descriptors, which the streams take over: a process started without
// them may hand out 0 to 2 to the next file it opens.
int above_standard(int descriptor) {
    int low[3];
    int count = 0;
    while (descriptor >= 0 && descriptor <= 2 && count < 3) {
        low[count++] = descriptor;
        descriptor = _dup(descriptor);
    }
    for (int i = 0; i < count; ++i) _close(low[i]);
    return descriptor;
}

void point_held_streams_at(int descriptor) {
    if (output_held) point_stream_at(stdout, 1, STD_OUTPUT_HANDLE, descriptor);
    if (error_held) point_stream_at(stderr, 2, STD_ERROR_HANDLE, descriptor);
}

DWORD WINAPI read_held_lines(void*) {
    char buffer[4096];
    DWORD got = 0;
    // Ends when the last write end is closed.
    while (ReadFile(hold_pipe, buffer, sizeof buffer, &got, nullptr)) {
        if (held_lines.size() < HELD_LINES_LIMIT) held_lines.append(buffer, got);
    }
    return 0;
}

// Waits for the reader, which ends once no write end is left, and lets go of the pipe. False
// when a stream that could not be pointed elsewhere still holds one: the game does not wait on it.
bool finish_reading() {
    if (hold_reader && WaitForSingleObject(hold_reader, 2000) != WAIT_OBJECT_0) return false;
    if (hold_reader) CloseHandle(hold_reader);
    if (hold_pipe) CloseHandle(hold_pipe);
    hold_reader = hold_pipe = nullptr;
    return true;
}

int open_hold_pipe() {
    HANDLE write_end = nullptr;
    if (!CreatePipe(&hold_pipe, &write_end, nullptr, 0)) return -1;
    hold_reader = CreateThread(nullptr, 0, read_held_lines, nullptr, 0, nullptr);
    int descriptor = hold_reader ? _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_TEXT) : -1;
    if (descriptor < 0) CloseHandle(write_end);
    descriptor = above_standard(descriptor);
    if (descriptor < 0) finish_reading();
    return descriptor;
}

// Returns 0 or the system's error code.
DWORD copy_file_contents(HANDLE from, HANDLE to) {
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        DWORD put = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) return GetLastError();
        if (got == 0) return 0;
        if (!WriteFile(to, buffer, got, &put, nullptr)) return GetLastError();
        if (put != got) return ERROR_DISK_FULL;
    }
}

// The previous start's output is moved aside, or copied when another program holds it open
// without sharing its deletion (a log viewer, a backup tool, a virus scanner). Returns 0, or the
// system's error code when it cannot be kept.
DWORD keep_previous_output(const std::filesystem::path& current, const std::filesystem::path& previous) {
    if (MoveFileExW(current.c_str(), previous.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return 0;
    HANDLE from = CreateFileW(current.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (from == INVALID_HANDLE_VALUE) return GetLastError();
    HANDLE to = CreateFileW(previous.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    code = to == INVALID_HANDLE_VALUE ? GetLastError() : copy_file_contents(from, to);
    if (to != INVALID_HANDLE_VALUE) CloseHandle(to);
    CloseHandle(from);
    return code;
}

// The system's text for `code`, without the full stop and line break Windows ends it with.
std::string error_text(DWORD code) {
    std::string text = std::system_category().message(int(code));
    while (!text.empty() && (text.back() == '.' || text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

bool write_held_lines(HANDLE file) {
    DWORD put = 0;
    return held_lines.empty() || (WriteFile(file, held_lines.data(), DWORD(held_lines.size()), &put, nullptr) &&
                                  put == held_lines.size());
}

}  // namespace

void os_hold_output(bool output, bool error) {
    output_held = output;
    error_held = error;
    hold_descriptor = open_hold_pipe();
    if (hold_descriptor >= 0) point_held_streams_at(hold_descriptor);
}

bool os_output_held() { return output_held || error_held; }

bool os_release_held_output(const std::string& folder) {
    if (!os_output_held()) return true;
    std::fflush(stdout);
    std::fflush(stderr);
    std::filesystem::path current = os_path(folder) / L"output.txt";
    std::filesystem::path previous = os_path(folder) / L"output.previous.txt";
    DWORD lost = keep_previous_output(current, previous);
    // Shared for deletion too, so that the next start can move it aside while this one runs.
    HANDLE file = CreateFileW(current.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_TEXT);
    if (descriptor < 0) {
        CloseHandle(file);
        DeleteFileW(current.c_str());
        return false;
    }
    descriptor = above_standard(descriptor);
    if (descriptor < 0) return false;
    point_held_streams_at(descriptor);
    // The pipe's last write end: once it is closed, the reader has every held line.
    if (hold_descriptor >= 0) _close(hold_descriptor);
    hold_descriptor = -1;
    // Through the file's own handle, which the streams share, so the held lines come first.
    if (finish_reading()) {
        write_held_lines(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
        held_lines = std::string();
    }
    _close(descriptor);  // the streams keep their own copies
    output_held = error_held = false;
    if (lost) {
        std::fprintf(stdout, "The previous start's output in %s cannot be kept (%s): this start's replaces it\n",
                     os_utf8(current.native()).c_str(), error_text(lost).c_str());
    }
    return true;
}
