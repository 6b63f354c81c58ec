/*
 * Reads JSON text into a tree of JSON_Value with no type description, and writes such a tree back
 * as text. parse_generic_value looks at the first character and dispatches. Arrays and objects
 * recurse through parse_generic_array and parse_generic_object with depth + 1, and they stop at
 * JSON_MAX_DEPTH. On failure each step returns what it has built so far along with the remaining
 * text. A failed element or member is released at once, while the partial array or table goes back
 * to the caller to own. Arrays are cut to their exact count by finish_elements. The writer sorts
 * object keys so that equal trees give equal text.
 */
#include "generic.h"

#include <algorithm>
#include <bit>

namespace {

// Gives an array's storage exactly its count, so that the tree keeps no spare capacity and a
// failed part of it can be released exactly.
Array_View<JSON_Value> finish_elements(Resizable_Array<JSON_Value>* elements) {
    // An empty array owns no storage. The buffer is reset and the view gets a zero count and null
    // data, which release_value checks before it deallocates.
    if (elements->count == 0) {
        array_reset(elements);
        return {};
    }
    // When there is spare capacity, the elements are copied into a block of exactly count *
    // sizeof(JSON_Value) bytes from the same allocator, and the old buffer is released. For
    // example, 5 elements in 8 slots become one block of 5. release_value later deallocates
    // exactly that size.
    if (elements->allocated != elements->count) {
        auto* exact = static_cast<JSON_Value*>(
            elements->allocator->allocate(size_t(elements->count) * sizeof(JSON_Value), alignof(JSON_Value)));
        std::memcpy(static_cast<void*>(exact), elements->data, size_t(elements->count) * sizeof(JSON_Value));
        int64_t count = elements->count;
        array_reset(elements);
        return {count, exact};
    }
    // When the capacity already equals the count, the buffer is handed over as it is, without a
    // copy and without a reset.
    return {elements->count, elements->data};
}

// Declared ahead because release_value and release_members call each other for objects nested in
// objects.
void release_value(JSON_Value* value);

void release_members(JSON_Object* table) {
    // Walks every slot up to the table's capacity, not its count. A slot with a zero hash is empty
    // and is skipped. Each live slot has its key freed and its value released before the table's
    // own storage is reset.
    for (int64_t i = 0; i < table->allocated; i++) {
        if (!table->entries[i].hash) continue;
        free_string(&table->entries[i].key);
        release_value(&table->entries[i].value);
    }
    table_reset(table);
}

// Releases what a failed element or member value built before it failed: that part is handed
// to no one, and everything in it came from the context's allocator during this read.
void release_value(JSON_Value* value) {
    // Only strings, arrays and objects own storage. Null, booleans and numbers fall to the default
    // case with nothing to free.
    switch (value->type) {
        case JSON_Type::STRING: free_string(&value->str); break;
        case JSON_Type::ARRAY:
            // The elements are released first, and then the element block itself, at count
            // elements, which is the size finish_elements gave it.
            for (JSON_Value& element : value->array) release_value(&element);
            if (value->array.data) {
                context.allocator->deallocate(value->array.data, size_t(value->array.count) * sizeof(JSON_Value),
                                              alignof(JSON_Value));
            }
            break;
        case JSON_Type::OBJECT:
            release_members(value->object);
            // The JSON_Object record was allocated apart from its members in parse_generic_value,
            // so it is freed after them.
            context.allocator->deallocate(value->object, sizeof(JSON_Object), alignof(JSON_Object));
            break;
        default: break;
    }
    // Once its storage is gone the value ends as null.
    make_json_null(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading.

Generic_Value_Result parse_generic_value(std::string_view text, int64_t depth) {
    JSON_Value result;
    // Zeroed so that every field is defined even when reading fails before a kind is set.
    std::memset(static_cast<void*>(&result), 0, sizeof result);
    text = skip_whitespace(text);
    // Only whitespace is left. The read fails with an empty remainder, which means the text ended
    // where a value belonged.
    if (text.empty()) return {result, {}, false};
    switch (text[0]) {
        case 'n': {
            Lex_Result literal = expect_and_slice(text, "null");
            // A word that starts like a literal but does not spell it, such as "nul", fails with
            // the remainder at its first letter.
            if (!literal.ok) return {result, text, false};
            make_json_null(&result);
            return {result, literal.remainder, true};
        }
        case 't':
        case 'f': {
            bool truth = text[0] == 't';
            Lex_Result literal = expect_and_slice(text, truth ? "true" : "false");
            if (!literal.ok) return {result, text, false};
            make_json_boolean(&result, truth);
            return {result, literal.remainder, true};
        }
        case '"': {
            String_Result str = parse_string(text);
            make_json_string(&result, str.result);
            return {result, str.remainder, str.ok};
        }
        case '[': {
            // The kind is set before parsing, so a failed array still carries the elements
            // gathered before the fault, and the caller can release them.
            result.type = JSON_Type::ARRAY;
            Generic_Array_Result array = parse_generic_array(text, depth);
            result.array = array.elements;
            return {result, array.remainder, array.ok};
        }
        case '{': {
            // The record is allocated before the members are read. The table the parser returns,
            // partial or whole, is then constructed into it, so an object value always has a
            // record to release.
            auto* record = static_cast<JSON_Object*>(context.allocator->allocate(sizeof(JSON_Object), alignof(JSON_Object)));
            Generic_Object_Result object = parse_generic_object(text, depth);
            new (record) JSON_Object(object.members);
            return {make_json_object(record), object.remainder, object.ok};
        }
        default: {
            // Any other first character is taken as the start of a number. Text that is no number
            // fails inside parse_json_number.
            result.type = JSON_Type::NUMBER;
            Number_Result number = parse_json_number(text);
            result.number = number.value;
            return {result, number.remainder, number.ok};
        }
    }
}

Generic_Array_Result parse_generic_array(std::string_view text, int64_t depth) {
    quol_assert(!text.empty() && text[0] == '[', "Invalid array start %", text);
    // depth counts the containers around this one. An array at JSON_MAX_DEPTH is refused before
    // its contents are read, so deep nesting cannot grow the recursion without bound.
    if (depth >= JSON_MAX_DEPTH) {
        report_nesting_too_deep(text);
        return {{}, text, false};
    }
    text = skip_whitespace(text.substr(1));
    if (text.empty()) return {{}, {}, false};
    // "[]" succeeds with an empty view and the text after the bracket.
    if (text[0] == ']') return {{}, text.substr(1), true};

    Resizable_Array<JSON_Value> elements;
    for (;;) {
        Generic_Value_Result element = parse_generic_value(text, depth + 1);
        if (!element.ok) {
            // Only the failed element is released here. The elements before it are returned, cut
            // to exact size, for the caller to release.
            release_value(&element.value);
            return {finish_elements(&elements), element.remainder, false};
        }
        array_add(&elements, element.value);
        text = skip_whitespace(element.remainder);
        // A missing comma ends the list, and the closing bracket is checked after the loop. So "[1
        // 2]" fails with the remainder at the "2".
        if (text.empty() || text[0] != ',') break;
        // After a comma another value must follow. In "[1,]" the "]" reaches the number parser and
        // fails there.
        text = skip_whitespace(text.substr(1));
    }
    Array_View<JSON_Value> view = finish_elements(&elements);
    if (!text.empty() && text[0] == ']') return {view, text.substr(1), true};
    return {view, text, false};
}

Generic_Object_Result parse_generic_object(std::string_view text, int64_t depth) {
    quol_assert(!text.empty() && text[0] == '{', "Invalid object start %", text);
    // Returned empty and uninitialized on the early failures, which allocate nothing.
    JSON_Object table;
    if (depth >= JSON_MAX_DEPTH) {
        report_nesting_too_deep(text);
        return {table, text, false};
    }
    text = skip_whitespace(text.substr(1));
    if (text.empty()) return {table, {}, false};
    if (text[0] == '}') return {table, text.substr(1), true};

    // The table gets storage only once a member is sure to follow, so "{}" and failures before the
    // first key allocate no table.
    table_init(&table, 32);
    for (;;) {
        if (text.empty() || text[0] != '"') return {table, text, false};
        String_Result key = parse_string(text);
        if (!key.ok) return {table, key.remainder, false};
        // A repeated key fails the object. In {"a":1,"a":2} the second "a" is freed and the
        // remainder points just past it.
        if (table_find(&table, key.result.view())) {
            free_string(&key.result);
            return {table, key.remainder, false};
        }
        text = skip_whitespace(key.remainder);
        if (text.empty() || text[0] != ':') {
            // The key is not in the table yet, so every failure before table_add frees it here.
            // Once table_add has it, release_members frees it with the table.
            free_string(&key.result);
            return {table, text, false};
        }
        Generic_Value_Result member = parse_generic_value(skip_whitespace(text.substr(1)), depth + 1);
        if (!member.ok) {
            free_string(&key.result);
            release_value(&member.value);
            return {table, member.remainder, false};
        }
        table_add(&table, key.result, member.value);
        text = skip_whitespace(member.remainder);
        if (text.empty() || text[0] != ',') break;
        text = skip_whitespace(text.substr(1));
    }
    if (!text.empty() && text[0] == '}') return {table, text.substr(1), true};
    return {table, text, false};
}

// ---------------------------------------------------------------------------------------------
// Writing.

void json_write_json_value(String_Builder* builder, const JSON_Value& value, std::string_view indent_text,
                           int64_t depth, uint64_t flags) {
    switch (value.type) {
        case JSON_Type::NULL_: append(builder, "null"); return;
        // The boolean is read as its stored byte, and any nonzero byte writes true.
        case JSON_Type::BOOLEAN: append(builder, *reinterpret_cast<const uint8_t*>(&value.boolean) ? "true" : "false"); return;
        case JSON_Type::NUMBER: {
            // NaN and the infinities have no JSON number spelling, so append_special_float writes
            // them in the form the flags choose.
            Special_Float special = classify_special_float(std::bit_cast<uint64_t>(value.number));
            if (special.is_nan || special.is_infinite) {
                append_special_float(builder, flags, special.is_nan, special.is_negative);
            } else {
                append_float_text(builder, value.number);
            }
            return;
        }
        case JSON_Type::STRING: json_append_escaped(builder, value.str); return;
        case JSON_Type::ARRAY: {
            append(builder, '[');
            for (int64_t i = 0; i < value.array.count; i++) {
                // An empty indent_text keeps everything on one line. Otherwise each element starts
                // its own line indented to depth + 1, and the closing bracket goes back to depth.
                if (!indent_text.empty()) append_indent(builder, indent_text, depth + 1);
                json_write_json_value(builder, value.array[i], indent_text, depth + 1, flags);
                if (i != value.array.count - 1) append(builder, ',');
            }
            if (!indent_text.empty()) append_indent(builder, indent_text, depth);
            append(builder, ']');
            return;
        }
        case JSON_Type::OBJECT: {
            append(builder, '{');
            const JSON_Object* table = value.object;
            Resizable_Array<String> keys;
            if (table->count > 0) {
                array_reserve(&keys, table->count);
                // The keys are gathered because the table keeps no order, and sorting needs them
                // side by side.
                table_for_each(table, [&](const String& key, const JSON_Value&) { array_add(&keys, key); });
            }
            // Byte order, unsigned: a table keeps none, and equal trees must give equal text.
            std::sort(keys.begin(), keys.end(), [](String a, String b) { return a.view() < b.view(); });
            for (int64_t i = 0; i < keys.count; i++) {
                if (!indent_text.empty()) append_indent(builder, indent_text, depth + 1);
                json_append_escaped(builder, keys[i]);
                append(builder, ": ");
                // Each sorted key is looked up again to reach its value. Every key came from this
                // same table, which the assertion relies on.
                const JSON_Value* member = table_find(table, keys[i].view());
                quol_assert(member, "Missing table value %", keys[i]);
                json_write_json_value(builder, *member, indent_text, depth + 1, flags);
                if (i != keys.count - 1) append(builder, ',');
            }
            if (!indent_text.empty()) append_indent(builder, indent_text, depth);
            append(builder, '}');
            // The list of keys is released here, and the keys themselves are not freed.
            array_reset(&keys);
            return;
        }
    }
}
