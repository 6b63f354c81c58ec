/*
 * Reads a whole file into memory. It opens the file through os_open_regular_file, refuses anything
 * that is not a regular file, and refuses files above WHOLE_FILE_LIMIT both by the reported size
 * and by the bytes actually read. Every failure logs a message, leaves the text empty and puts the
 * reason, in a player's words, in `why`. Small helpers strip a UTF-8 byte order mark, detect
 * UTF-16 text and turn a pointer into the text into an editor's line and column.
 */
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os.h"
#include "print.h"

namespace {

constexpr std::string_view TOO_LARGE =
    "Could not read file \"%\": it holds more than % bytes, the most a file read whole may hold";

String too_large_words() {
    // Shifting by 20 turns bytes into megabytes: 64 << 20 gives 64.
    return tprint("the file holds more than % MB, far more than the game ever writes", WHOLE_FILE_LIMIT >> 20);
}

}  // namespace

File_Contents read_entire_file(std::string_view path) {
    File_Contents result;
    Os_Opened_File opened = os_open_regular_file(temp_c_string(path));
    if (opened.not_regular) {
        log_error("Could not open file \"%\": it is %, not a regular file", path, opened.not_regular);
        result.why = tprint("the file is %, not a regular file", opened.not_regular);
        return result;
    }
    if (!opened.file) {
        log_error("Could not open file \"%\": code %, %", path, opened.error_code, strerror(opened.error_code));
        result.why = tprint("the file could not be opened (%)", strerror(opened.error_code));
        return result;
    }
    FILE* file = opened.file;
    if (opened.size > WHOLE_FILE_LIMIT) {
        fclose(file);
        log_error(TOO_LARGE, path, WHOLE_FILE_LIMIT);
        result.why = too_large_words();
        return result;
    }
    String_Builder builder(std::pmr::new_delete_resource(), size_t(opened.size) + 1);
    char chunk[16384];
    size_t n;
    int64_t total = 0;
    // Counted as read too: files under /proc report no size, and a file may grow meanwhile.
    while (total <= WHOLE_FILE_LIMIT && (n = fread(chunk, 1, sizeof chunk, file)) > 0) {
        append(&builder, std::string_view(chunk, n));
        total += int64_t(n);
    }
    bool read_failed = ferror(file) != 0;
    // Taken before fclose, which may change errno.
    int code = errno;
    fclose(file);
    // The loop stops as soon as the count passes the limit. A file of exactly WHOLE_FILE_LIMIT
    // bytes is still read whole, since the loop only ends there when fread returns 0.
    if (total > WHOLE_FILE_LIMIT) {
        log_error(TOO_LARGE, path, WHOLE_FILE_LIMIT);
        result.why = too_large_words();
        return result;
    }
    if (read_failed) {
        log_info("Read of '%' failed: code %, '%'.\n", path, code, strerror(code));
        result.why = tprint("the file could not be read (%)", strerror(code));
        return result;
    }
    result.text = builder_to_string(&builder);
    result.ok = true;
    return result;
}

std::string_view without_utf8_mark(std::string_view text) {
    constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
    if (text.starts_with(UTF8_MARK)) text.remove_prefix(UTF8_MARK.size());
    return text;
}

// FF FE is the little-endian mark and FE FF the big-endian one.
bool starts_as_utf16(std::string_view text) { return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"); }

Text_Position text_position(std::string_view text, const char* at) {
    Text_Position position;
    size_t end = size_t(at - text.data());
    // The bound on text.size() stops the walk at the text's end even when `at` lies beyond it.
    for (size_t i = 0; i < end && i < text.size(); i++) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            // A pair of different line ends is one.
            if (i + 1 < end && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c) i++;
            position.line++;
            position.column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            position.column++;
        }
    }
    return position;
}
