// The typed writer and reader: any described value to JSON text and back, walking its
// description. Neither knows a record type in advance.
//
//     String text = json_write_string(save, "\t", member_has_ignore_note, rename_by_note, 1);
//     auto [loaded, ok, loaded_error] = json_parse_file<Game_Save>(path, true, rename_by_note, 1);
#pragma once

#include <cstdint>
#include <string_view>

#include "module.h"

// ---------------------------------------------------------------------------------------------
// Writing. An empty indent text gives compact output.

void json_write_native(String_Builder* builder, const void* data, const Type_Info* info, std::string_view indent_text,
                       Member_Filter member_filter, Member_Renamer member_renamer, uint64_t flags, int64_t depth);

template <typename T>
void json_append_value(String_Builder* builder, T value, std::string_view indent_text, Member_Filter member_filter,
                       Member_Renamer member_renamer, uint64_t flags) {
    json_write_native(builder, &value, type_of<T>(), indent_text, member_filter, member_renamer, flags, 0);
}

// The whole text in one string from the context's allocator; the caller frees it.
template <typename T>
String json_write_string(T value, std::string_view indent_text, Member_Filter member_filter,
                         Member_Renamer member_renamer, uint64_t flags) {
    // The first 4096 bytes of text are built on the stack; only longer texts touch the heap. The
    // slack holds the string's terminating zero and any rounding of its allocation.
    constexpr size_t FIRST_TEXT_BYTES = 4096;
    alignas(std::max_align_t) char first_buffer[FIRST_TEXT_BYTES + 64];
    std::pmr::monotonic_buffer_resource storage(first_buffer, sizeof first_buffer, context.allocator);
    String_Builder builder(&storage, FIRST_TEXT_BYTES);
    json_append_value(&builder, value, indent_text, member_filter, member_renamer, flags);
    return copy_string(builder_view(&builder));
}

// ---------------------------------------------------------------------------------------------
// Reading. The first failure ends the reading, leaving what was stored so far in place.

enum class JSON_Error_Kind {
    NONE,
    UNREADABLE,  // the file could not be read, or is UTF-16
    EMPTY,
    CUT_SHORT,   // the text ends inside its value
    NOT_JSON,
    NOT_EXPECTED,  // valid JSON, but not of the form the destination holds
};

// The first error of a reading, as the entry points give it beside their result. What the
// readers log stays as it is; this says it in a player's words, without type names.
struct JSON_Read_Error {
    JSON_Error_Kind kind = JSON_Error_Kind::NONE;
    Text_Position position;  // of the fault, for NOT_JSON and NOT_EXPECTED
    String words;            // in temporary storage: "the file is not valid JSON at line 2, column 3"
};

template <typename T>
struct Parse_Result {
    T result;
    bool success;
    JSON_Read_Error error = {};
};

// Reads the whole of `text` as one value of `description` into `destination`; the error's kind
// is NONE when it succeeds.
JSON_Read_Error json_read_text(std::string_view text, void* destination, const Type_Info* description,
                               bool ignore_unknown, Member_Renamer member_renamer, uint64_t flags);

template <typename T>
Parse_Result<T> json_parse_string(std::string_view text, bool ignore_unknown, Member_Renamer member_renamer,
                                  uint64_t flags) {
    Parse_Result<T> parsed{T{}, false};
    parsed.error = json_read_text(text, &parsed.result, type_of<T>(), ignore_unknown, member_renamer, flags);
    parsed.success = parsed.error.kind == JSON_Error_Kind::NONE;
    return parsed;
}

template <typename T>
Parse_Result<T> json_parse_file(std::string_view path, bool ignore_unknown, Member_Renamer member_renamer,
                                uint64_t flags) {
    File_Contents file = read_entire_file(path);
    if (!file.ok) {
        log_error("Could not read file: %", path);
        return {T{}, false, {JSON_Error_Kind::UNREADABLE, {}, file.why}};
    }
    log_message(tprint("Read file: %", file.ok), LOG_FLAG_VERBOSE_ONLY);  // the read's success, not the path
    if (starts_as_utf16(file.text)) {
        log_error("%: %", path, UTF16_TEXT_REFUSED);
        free_string(&file.text);
        return {T{}, false, {JSON_Error_Kind::UNREADABLE, {}, UTF16_TEXT_REFUSED}};
    }
    Parse_Result<T> parsed = json_parse_string<T>(without_utf8_mark(file.text), ignore_unknown, member_renamer, flags);
    free_string(&file.text);
    return parsed;
}
