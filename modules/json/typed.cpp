/*
 * Reads JSON text straight into native memory, guided by Type_Info descriptions, and writes such
 * memory back out as JSON. json_read_text calls parse_value, which wraps read_value. read_value
 * dispatches on the first character and, through prepare_slot, checks the kind of the destination,
 * allocates pointees and sends JSON_Value destinations to the generic reader. Arrays and objects
 * recurse through parse_array and parse_object with depth + 1, and a null destination makes the
 * same code skip a value. A failure carries a JSON_Fault with its position and words for the
 * player; parse_value prefixes the name of what holds it, and json_read_error turns the position
 * into a line and column.
 */
#include "typed.h"
#include "typed_internal.h"

#include <bit>
#include <cmath>
#include <limits>

#include "generic.h"

namespace {

// Stores the low `size` bytes of a two's complement value.
void write_integer(void* p, int64_t size, uint64_t bits) {
    // The bits arrive in two's complement and are cut to the width, so a negative value keeps its
    // low bytes: -1 stored in 2 bytes is 0xFFFF. Any size other than 1, 2 or 4 is written as 8
    // bytes.
    switch (size) {
        case 1: *static_cast<uint8_t*>(p) = uint8_t(bits); break;
        case 2: *static_cast<uint16_t*>(p) = uint16_t(bits); break;
        case 4: *static_cast<uint32_t*>(p) = uint32_t(bits); break;
        default: *static_cast<uint64_t*>(p) = bits; break;
    }
}

// Descriptions carry no alignment; for the types they can describe it follows from the kinds.
int64_t type_alignment(const Type_Info* info) {
    // Scalars align to their size. A fixed array aligns like its element, and views and resizable
    // arrays like a pointer. A struct aligns like its most aligned non-constant member; for
    // example, a struct of a uint8 and a double gives 8. Strings and pointers fall to the default.
    switch (info->type) {
        case Type_Info_Tag::INTEGER:
        case Type_Info_Tag::FLOAT:
        case Type_Info_Tag::ENUM: return info->runtime_size;
        case Type_Info_Tag::BOOL: return 1;
        case Type_Info_Tag::ARRAY: {
            auto* array = static_cast<const Type_Info_Array*>(info);
            return array->array_type == Array_Type::FIXED ? type_alignment(array->element_type) : alignof(void*);
        }
        case Type_Info_Tag::STRUCT: {
            int64_t alignment = 1;
            for (const Type_Info_Struct_Member& member : static_cast<const Type_Info_Struct*>(info)->members) {
                if (!(member.flags & MEMBER_CONSTANT)) alignment = std::max(alignment, type_alignment(member.type));
            }
            return alignment;
        }
        default: return alignof(void*);
    }
}

// The value stored when null is read under JSON_NULL_IS_NAN, and when the string "NaN" is read
// under JSON_SPECIAL_FLOAT_WORDS.
const double READ_NAN = std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFF));

// The nearest float32, as the hardware rounds; beyond the float32 range an infinity, spelled
// out because the language leaves such a conversion undefined.
float to_float32(double value) {
    constexpr double overflow = 0x1.ffffffp127;  // halfway past the largest float32: rounds up
    // Anything below the halfway point is within reach of float(value), which rounds it to the
    // nearest float32. For example, 3.5e38 gives infinity and 1e38 gives a finite float.
    if (value >= overflow) return std::numeric_limits<float>::infinity();
    if (value <= -overflow) return -std::numeric_limits<float>::infinity();
    return float(value);
}

// A value as the player wrote it: the characters up to the next space or punctuation, quoted.
String written_value(std::string_view text) {
    // The text runs up to whitespace, a comma or a closing bracket or brace, so "fast}" gives
    // 'fast'. Text longer than 24 characters shows only its first 24, followed by "...".
    constexpr size_t MOST = 24;
    size_t end = 0;
    while (end < text.size() && !is_json_whitespace(text[end]) && text[end] != ',' && text[end] != '}' &&
           text[end] != ']') {
        end++;
    }
    if (end > MOST) return tprint("'%...'", text.substr(0, MOST));
    return tprint("'%'", text.substr(0, end));
}

// What the text at a value is, in a player's words.
String found_words(std::string_view text) {
    // text is never empty here: read_value returns on empty text before any call to wrong_kind can
    // reach this.
    switch (text[0]) {
        case '{': return "an object";
        case '[': return "an array";
        case '"': return "a string";
        case 't': return "true";
        case 'f': return "false";
        case 'n': return "null";
        // Any other start is "a number" when it parses as one, and otherwise the player's own text
        // in quotes, for example 'abc'.
        default: return parse_json_number(text).ok ? String("a number") : written_value(text);
    }
}

// What a destination of this description takes, in a player's words.
String needed_words(const Type_Info* description) {
    // A pointer destination asks for what it points to. A JSON_Value destination takes any value,
    // so its words say so before the switch.
    if (description->type == Type_Info_Tag::POINTER) description = static_cast<const Type_Info_Pointer*>(description)->pointer_to;
    if (is_json_value_type(description)) return "any value";
    switch (description->type) {
        case Type_Info_Tag::STRUCT: return "an object";
        case Type_Info_Tag::ARRAY: return "an array";
        case Type_Info_Tag::STRING: return "a string";
        case Type_Info_Tag::INTEGER: return "a whole number";
        case Type_Info_Tag::FLOAT: return "a number";
        case Type_Info_Tag::BOOL: return "true or false";
        case Type_Info_Tag::ENUM: return "one of its names in quotes";
        default: return "another kind of value";
    }
}

Parse_Step wrong_kind(std::string_view text, const Type_Info* description) {
    // The fault sits at the first character of the value and reads, for example, "holds a string
    // where a whole number belongs". parse_value later puts the member's name or "the file" in
    // front of it.
    return {text, false, {text.data(), tprint("holds % where % belongs", found_words(text), needed_words(description))}};
}

String whole_number_words(const Type_Info_Integer* description);

void json_write_native_members(String_Builder* builder, const void* data,
                               Array_View<const Type_Info_Struct_Member> members, std::string_view indent_text,
                               Member_Filter member_filter, Member_Renamer member_renamer, uint64_t flags,
                               int64_t depth, bool* first);

// Declared ahead because read_value, which comes first, calls these three, and they call
// parse_value back for what they contain.
Parse_Step parse_enum_string(std::string_view text, void* destination, const Type_Info_Enum* description);
Parse_Step parse_array(std::string_view text, void* destination, const Type_Info_Array* description, bool ignore_unknown,
                       Member_Renamer member_renamer, uint64_t flags, int64_t depth);
Parse_Step parse_object(std::string_view text, void* destination, const Type_Info_Struct* description,
                        bool ignore_unknown, Member_Renamer member_renamer, uint64_t flags, int64_t depth);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing.

void json_write_native(String_Builder* builder, const void* data, const Type_Info* info, std::string_view indent_text,
                       Member_Filter member_filter, Member_Renamer member_renamer, uint64_t flags, int64_t depth) {
    switch (info->type) {
        // The bool is read as its byte, so any nonzero byte is written as true.
        case Type_Info_Tag::BOOL: append(builder, *static_cast<const uint8_t*>(data) ? "true" : "false"); return;
        case Type_Info_Tag::INTEGER:
            // The width comes from runtime_size and the signedness from the description, so a
            // uint8 of 255 writes 255 and an int8 with the same byte writes -1.
            if (static_cast<const Type_Info_Integer*>(info)->is_signed) {
                append_signed(builder, read_signed(data, info->runtime_size));
            } else {
                append_unsigned(builder, read_unsigned(data, info->runtime_size));
            }
            return;
        case Type_Info_Tag::FLOAT: {
            double value;
            Special_Float special;
            // A float32 is classified on its own 32 bits and then widened to double, the only
            // width append_float_text takes here.
            if (info->runtime_size == 4) {
                float f = *static_cast<const float*>(data);
                special = classify_special_float(std::bit_cast<uint32_t>(f));
                value = double(f);
            } else {
                value = *static_cast<const double*>(data);
                special = classify_special_float(std::bit_cast<uint64_t>(value));
            }
            if (special.is_nan || special.is_infinite) return append_special_float(builder, flags, special.is_nan, special.is_negative);
            return append_float_text(builder, value);
        }
        case Type_Info_Tag::ENUM:
            append(builder, '"');
            // An enumeration is written as its name in quotes, the form parse_enum_string reads
            // back.
            append_value(builder, Any{info, const_cast<void*>(data)});
            append(builder, '"');
            return;
        case Type_Info_Tag::STRING: return json_append_escaped(builder, *static_cast<const String*>(data));
        case Type_Info_Tag::ARRAY: {
            auto* array = static_cast<const Type_Info_Array*>(info);
            int64_t element_size = array->element_type->runtime_size;
            quol_assert(element_size != -1, "Unknown element size");
            // A fixed array holds its elements inline at data. An array_count of -1 means a view
            // or a resizable array, whose count and data pointer lead its layout and are read
            // through an Array_View.
            int64_t count = array->array_count;
            const char* element = static_cast<const char*>(data);
            if (array->array_count == -1) {
                auto* view = static_cast<const Array_View<const char>*>(data);
                count = view->count;
                element = view->data;
            }
            append(builder, '[');
            // A null data pointer writes an empty "[]" whatever the count says.
            if (element) {
                for (int64_t i = 0; i < count; i++, element += element_size) {
                    if (!indent_text.empty()) append_indent(builder, indent_text, depth + 1);
                    json_write_native(builder, element, array->element_type, indent_text, member_filter, member_renamer,
                                      flags, depth + 1);
                    if (i != count - 1) append(builder, ',');
                }
            }
            if (!indent_text.empty()) append_indent(builder, indent_text, depth);
            append(builder, ']');
            return;
        }
        case Type_Info_Tag::STRUCT: {
            // A struct described as JSON_Value is handed to the generic writer whole instead of
            // being written member by member.
            if (is_json_value_type(info)) {
                return json_write_json_value(builder, *static_cast<const JSON_Value*>(data), indent_text, depth, 1);
            }
            append(builder, '{');
            bool first = true;
            json_write_native_members(builder, data, static_cast<const Type_Info_Struct*>(info)->members, indent_text,
                                      member_filter, member_renamer, flags, depth, &first);
            if (!indent_text.empty()) append_indent(builder, indent_text, depth);
            append(builder, '}');
            return;
        }
        case Type_Info_Tag::POINTER: {
            // A null pointer writes null. Otherwise the pointee is written in its place at the
            // same depth, so the pointer itself leaves no trace in the text.
            const void* address = *static_cast<const void* const*>(data);
            if (!address) return append(builder, "null");
            return json_write_native(builder, address, static_cast<const Type_Info_Pointer*>(info)->pointer_to,
                                     indent_text, member_filter, member_renamer, flags, depth);
        }
        default: quol_assert(false, "Unsupported type: %", type_tag_name(info->type));
    }
}

namespace {

void json_write_native_members(String_Builder* builder, const void* data,
                               Array_View<const Type_Info_Struct_Member> members, std::string_view indent_text,
                               Member_Filter member_filter, Member_Renamer member_renamer, uint64_t flags,
                               int64_t depth, bool* first) {
    for (const Type_Info_Struct_Member& member : members) {
        // Constant members are never written, and a member for which member_filter returns true is
        // skipped.
        if (member.flags & MEMBER_CONSTANT) continue;
        if (member_filter && member_filter(&member)) continue;
        const char* field = static_cast<const char*>(data) + member.offset_in_bytes;
        // A `using` member of struct type is flattened: its members join this same object at the
        // same depth. They share `first`, so the commas fall right across the join.
        if ((member.flags & MEMBER_USING) && member.type->type == Type_Info_Tag::STRUCT) {
            json_write_native_members(builder, field, static_cast<const Type_Info_Struct*>(member.type)->members,
                                      indent_text, member_filter, member_renamer, flags, depth, first);
            continue;
        }
        // A comma goes before every written member except the very first one in the object,
        // counting flattened members too.
        if (!*first) append(builder, ',');
        *first = false;
        if (!indent_text.empty()) append_indent(builder, indent_text, depth + 1);
        // When the renamer gives an empty string, or there is no renamer, the member's own name is
        // the key.
        String key = member_renamer ? member_renamer(&member) : String();
        json_append_escaped(builder, key.count > 0 ? key : member.name);
        append(builder, ": ");
        json_write_native(builder, field, member.type, indent_text, member_filter, member_renamer, flags, depth + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Reading: values.

struct Prepared_Slot {
    // Where the value is written: the destination itself, or a freshly allocated pointee.
    void* value_address;
    bool ok;
    bool is_generic;
    // The description of what is written, after a pointer or an enumeration has been unwrapped.
    const Type_Info* value_description;
};

Prepared_Slot prepare_slot(Type_Info_Tag expected, const Type_Info* description, void* destination, std::string_view text) {
    const Type_Info* value_description = description;
    if (description->type == Type_Info_Tag::POINTER) value_description = static_cast<const Type_Info_Pointer*>(description)->pointer_to;
    // An enumeration is checked against its internal integer type. So in the number branch of
    // read_value a bare number is accepted for an enum and stored as that integer.
    if (description->type == Type_Info_Tag::ENUM) value_description = static_cast<const Type_Info_Enum*>(description)->internal_type;
    bool is_generic = is_json_value_type(value_description);
    // A mismatch is logged and returned with ok false. The callers turn it into a wrong_kind
    // fault.
    if (!is_generic && value_description->type != expected) {
        log_error("Cannot parse % value into type \"%\". Remaining input is: %…", type_tag_name(expected),
                  type_name(description), text.substr(0, 50));
        return {nullptr, false, false, nullptr};
    }
    // Before the value is read, a pointer destination gets a new pointee of the pointed-to type,
    // aligned by type_alignment and set by the struct initializer or to zeros. The pointer is
    // stored at once, so a value that then fails to read still leaves it pointing at that
    // allocation.
    if (description->type == Type_Info_Tag::POINTER) {
        int64_t size = value_description->runtime_size;
        quol_assert(size >= 0, "Unknown size of %", type_name(value_description));
        void* pointee = context.allocator->allocate(size_t(size), size_t(type_alignment(value_description)));
        auto* record = static_cast<const Type_Info_Struct*>(value_description);
        if (value_description->type == Type_Info_Tag::STRUCT && record->initializer) {
            record->initializer(pointee);
        } else {
            std::memset(pointee, 0, size_t(size));
        }
        *static_cast<void**>(destination) = pointee;
        return {pointee, true, is_generic, value_description};
    }
    return {destination, true, is_generic, value_description};
}

// Returns false only when the destination takes no number. A float32 destination gets to_float32,
// and a double gets the value unchanged.
bool store_float_value(const Type_Info* description, void* destination, std::string_view text, double value) {
    Prepared_Slot slot = prepare_slot(Type_Info_Tag::FLOAT, description, destination, text);
    if (!slot.ok) return false;
    if (slot.is_generic) {
        make_json_number(static_cast<JSON_Value*>(slot.value_address), value);
    } else if (slot.value_description->runtime_size == 4) {
        *static_cast<float*>(slot.value_address) = to_float32(value);
    } else {
        quol_assert(slot.value_description->runtime_size == 8, "Unsupported float size %", slot.value_description->runtime_size);
        *static_cast<double*>(slot.value_address) = value;
    }
    return true;
}

// Only spaces and tabs, not newlines, are passed over around an integer's sign and digits.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

struct Integer_Bounds {
    bool is_signed;
    uint64_t max_magnitude_negative;  // how far below zero the type reaches
    uint64_t max_positive;
};

Integer_Bounds integer_bounds(const Type_Info_Integer* description) {
    int bits = int(description->runtime_size * 8);
    // Examples: int8 gives {true, 128, 127} and uint16 gives {false, 0, 65535}. 64-bit unsigned is
    // spelled out because shifting by 64 is undefined.
    if (description->is_signed) return {true, uint64_t(1) << (bits - 1), (uint64_t(1) << (bits - 1)) - 1};
    return {false, 0, bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1};
}

void report_out_of_range(std::string_view value_text, const Integer_Bounds& bounds) {
    if (bounds.is_signed) {
        // -int64_t(m - 1) - 1 gives the lowest value without negating 2^63, which int64_t cannot
        // hold. For int64 it yields -9223372036854775808, and for int8 it yields -128.
        log_error("The value '%' is out of range. (It must be between % and %.)", value_text,
                  -int64_t(bounds.max_magnitude_negative - 1) - 1, int64_t(bounds.max_positive));
    } else {
        log_error("The value '%' is out of range. (It must be between % and %.)", value_text, uint64_t(0), bounds.max_positive);
    }
}

// Range-checks a value given as sign and magnitude and stores it in the description's width.
bool store_checked_integer(const Type_Info_Integer* description, void* destination, bool negative, uint64_t magnitude) {
    Integer_Bounds bounds = integer_bounds(description);
    // For int8, -128 fits (128 <= 128) while 128 does not (128 > 127). An unsigned type refuses
    // any negative magnitude above 0.
    bool fits = negative ? magnitude <= bounds.max_magnitude_negative : magnitude <= bounds.max_positive;
    if (!fits) {
        report_out_of_range(tprint("%%", negative ? "-" : "", magnitude), bounds);
        return false;
    }
    // A negative value becomes two's complement by subtracting from zero, then is cut to width:
    // -128 becomes ...FF80, and its low byte 0x80 is stored.
    write_integer(destination, description->runtime_size, negative ? uint64_t(0) - magnitude : magnitude);
    return true;
}

String whole_number_words(const Type_Info_Integer* description) {
    Integer_Bounds bounds = integer_bounds(description);
    if (bounds.is_signed) {
        return tprint("a whole number from % to %", -int64_t(bounds.max_magnitude_negative - 1) - 1, int64_t(bounds.max_positive));
    }
    return tprint("a whole number from 0 to %", bounds.max_positive);
}

// One instance for signed types (Integer = int64_t), one for unsigned (uint64_t); the
// non-template overload picks one by the description.
template <typename Integer>
Parse_Step parse_and_write_integer(const Type_Info_Integer* description, void* destination, std::string_view text) {
    constexpr bool is_signed = std::is_signed_v<Integer>;
    size_t i = 0;
    while (i < text.size() && is_blank(text[i])) i++;
    bool negative = false;
    // Only the signed instance takes a sign. For an unsigned type, "-5" has no digits where they
    // must start and fails.
    if (is_signed && i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i++] == '-';
        while (i < text.size() && is_blank(text[i])) i++;
    }
    size_t digits_start = i;
    uint64_t magnitude = 0;
    bool overflow = false;  // digits beyond 64 bits are rejected, never wrapped
    // Digits end at the first other character, so "3.5" stores 3 and returns ".5" as the
    // remainder, where the enclosing reader stops.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
        uint64_t digit = uint64_t(text[i] - '0');
        // magnitude * 10 + digit fits only while magnitude <= (max - digit) / 10.
        // 18446744073709551615 fits, but with a last digit of 6 the bound is 1844674407370955160,
        // and 1844674407370955161 exceeds it. The digits after an overflow are still consumed, so
        // the remainder starts after the whole number.
        if (magnitude > (~uint64_t(0) - digit) / 10) overflow = true;
        if (!overflow) magnitude = magnitude * 10 + digit;
    }
    std::string_view digits = text.substr(digits_start, i - digits_start);
    // The value without leading JSON whitespace, which is where the fault points and what its
    // words quote.
    std::string_view value = skip_whitespace(text);
    auto fault = [&] {
        return JSON_Fault{value.data(), tprint("holds % where % belongs", written_value(value), whole_number_words(description))};
    };
    if (digits.empty()) {
        // The log quotes the text as handed over, and the remainder starts where the digits were
        // expected.
        log_error(is_signed ? "Could not parse \"%\" as an integer." : "Could not parse \"%\" as an unsigned integer.", text);
        return {text.substr(digits_start), false, fault()};
    }
    if (overflow) {
        while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
        report_out_of_range(tprint("%%", negative ? "-" : "", digits), integer_bounds(description));
        return {text.substr(i), false, fault()};
    }
    // "-0" is stored as plain zero: negative counts only when the magnitude is nonzero.
    if (!store_checked_integer(description, destination, negative && magnitude, magnitude)) {
        return {text.substr(i), false, fault()};
    }
    return {text.substr(i), true};
}

Parse_Step parse_and_write_integer(const Type_Info_Integer* description, void* destination, std::string_view text) {
    // Signedness picks the instance, so only signed types accept a leading '-' or '+'.
    if (description->is_signed) return parse_and_write_integer<int64_t>(description, destination, text);
    return parse_and_write_integer<uint64_t>(description, destination, text);
}

Parse_Step read_value(std::string_view text, void* destination, const Type_Info* description, bool ignore_unknown,
                      std::string_view field_name, Member_Renamer member_renamer, uint64_t flags, int64_t depth) {
    // Messages quote the text as handed over, whitespace before the value included.
    std::string_view given = text;
    text = skip_whitespace(text);
    // Nothing but whitespace was left, so the read fails with an empty remainder, which
    // json_read_error reports as cut short.
    if (text.empty()) return {{}, false};
    // Without a destination, each branch still checks the syntax and returns the text after the
    // value, which is how unknown members and skipped arrays are read past.
    bool has_destination = destination && description;
    switch (text[0]) {
        case 'n': {
            Lex_Result literal = expect_and_slice(text, "null");
            if (!literal.ok) return {text, false};
            if (!has_destination) return {literal.remainder, true};
            // null sets a pointer to nullptr. Under JSON_NULL_IS_NAN it sets a float to NaN.
            // Anything else keeps its value with a log line, and the read still succeeds.
            if (description->type == Type_Info_Tag::POINTER) {
                *static_cast<void**>(destination) = nullptr;
            } else if (description->type == Type_Info_Tag::FLOAT && (flags & JSON_NULL_IS_NAN)) {
                store_float_value(description, destination, given, READ_NAN);
            } else {
                log_error("Found NULL value for non-pointer type \"%\" of field \"%\". Keeping default value instead.",
                          type_name(description), field_name);
            }
            return {literal.remainder, true};
        }
        case 't':
        case 'f': {
            bool truth = text[0] == 't';
            Lex_Result literal = expect_and_slice(text, truth ? "true" : "false");
            if (!literal.ok) return {text, false};
            if (!has_destination) return {literal.remainder, true};
            // true and false go into a bool or a JSON_Value. prepare_slot refuses every other
            // kind.
            Prepared_Slot slot = prepare_slot(Type_Info_Tag::BOOL, description, destination, given);
            if (!slot.ok) return wrong_kind(text, description);
            if (slot.is_generic) {
                make_json_boolean(static_cast<JSON_Value*>(slot.value_address), truth);
            } else {
                *static_cast<bool*>(slot.value_address) = truth;
            }
            return {literal.remainder, true};
        }
        case '"': {
            // A quoted string read into an enumeration is taken as a member name. The slot is
            // checked against the internal integer type, and parse_enum_string reads the string
            // itself.
            if (has_destination && description->type == Type_Info_Tag::ENUM) {
                auto* enumeration = static_cast<const Type_Info_Enum*>(description);
                Prepared_Slot slot = prepare_slot(Type_Info_Tag::INTEGER, enumeration->internal_type, destination, given);
                if (!slot.ok) return wrong_kind(text, description);
                return parse_enum_string(text, slot.value_address, enumeration);
            }
            String_Result str = parse_string(text);
            if (!str.ok) return {str.remainder, false};
            if (!has_destination) {
                // Without a destination the decoded string is only needed to find its end, so it
                // is freed.
                free_string(&str.result);
                return {str.remainder, true};
            }
            // Under JSON_SPECIAL_FLOAT_WORDS only "NaN", "Infinity" and "-Infinity" set a float
            // from a string. Any other string is logged, leaves the float as it was, and still
            // succeeds.
            if (description->type == Type_Info_Tag::FLOAT && (flags & JSON_SPECIAL_FLOAT_WORDS)) {
                if (str.result == "NaN") {
                    store_float_value(description, destination, given, READ_NAN);
                } else if (str.result == "Infinity") {
                    store_float_value(description, destination, given, std::numeric_limits<double>::infinity());
                } else if (str.result == "-Infinity") {
                    store_float_value(description, destination, given, -std::numeric_limits<double>::infinity());
                } else {
                    log_error("Found unsupported string value \"%\" for field \"%\" of type %.", str.result, field_name,
                              type_name(description));
                }
                free_string(&str.result);
                return {str.remainder, true};
            }
            Prepared_Slot slot = prepare_slot(Type_Info_Tag::STRING, description, destination, given);
            if (!slot.ok) {
                free_string(&str.result);
                return wrong_kind(text, description);
            }
            // The decoded string passes to the destination and is not freed here.
            if (slot.is_generic) {
                make_json_string(static_cast<JSON_Value*>(slot.value_address), str.result);
            } else {
                *static_cast<String*>(slot.value_address) = str.result;
            }
            return {str.remainder, true};
        }
        case '[': {
            // Without a destination the slot stays zeroed: is_generic is false and the address is
            // null, so parse_array only skips.
            Prepared_Slot slot{};
            if (has_destination) {
                slot = prepare_slot(Type_Info_Tag::ARRAY, description, destination, given);
                if (!slot.ok) return wrong_kind(text, description);
            }
            if (slot.is_generic) {
                Generic_Array_Result array = parse_generic_array(text, depth);
                make_json_array(static_cast<JSON_Value*>(slot.value_address), array.elements);
                return {array.remainder, array.ok};
            }
            return parse_array(text, slot.value_address, static_cast<const Type_Info_Array*>(slot.value_description),
                               ignore_unknown, member_renamer, flags, depth);
        }
        case '{': {
            Prepared_Slot slot{};
            if (has_destination) {
                slot = prepare_slot(Type_Info_Tag::STRUCT, description, destination, given);
                if (!slot.ok) return wrong_kind(text, description);
            }
            if (slot.is_generic) {
                // A JSON_Value destination gets a record allocated first, then filled with the
                // generic reader's table, partial or not, just as parse_generic_value does.
                auto* table = static_cast<JSON_Object*>(context.allocator->allocate(sizeof(JSON_Object), alignof(JSON_Object)));
                Generic_Object_Result object = parse_generic_object(text, depth);
                new (table) JSON_Object(object.members);
                make_json_object(static_cast<JSON_Value*>(slot.value_address), table);
                return {object.remainder, object.ok};
            }
            return parse_object(text, slot.value_address, static_cast<const Type_Info_Struct*>(slot.value_description),
                                ignore_unknown, member_renamer, flags, depth);
        }
        default: {
            // Numbers with no destination, for a float, or for what the generic check accepts are
            // read as doubles. Every other destination takes the integer path, where prepare_slot
            // refuses, for example, a number for a string, giving "holds a number where a string
            // belongs".
            if (!has_destination || description->type == Type_Info_Tag::FLOAT ||
                is_generic_json_value_or_pointer_to_it(description)) {
                Number_Result number = parse_json_number(text);
                if (!number.ok) return {text, false};
                if (has_destination && !store_float_value(description, destination, given, number.value)) {
                    return wrong_kind(text, description);
                }
                return {number.remainder, true};
            }
            Prepared_Slot slot = prepare_slot(Type_Info_Tag::INTEGER, description, destination, given);
            if (!slot.ok) return wrong_kind(text, description);
            // The integer is read with the unwrapped description and written at the slot's
            // address, which covers pointers to integers and the internal type of an enum.
            return parse_and_write_integer(static_cast<const Type_Info_Integer*>(slot.value_description), slot.value_address, text);
        }
    }
}

}  // namespace

Parse_Step parse_value(std::string_view text, void* destination, const Type_Info* description, bool ignore_unknown,
                       std::string_view field_name, Member_Renamer member_renamer, uint64_t flags, int64_t depth) {
    Parse_Step step = read_value(text, destination, description, ignore_unknown, field_name, member_renamer, flags, depth);
    // A fault is named by the member that holds it, or by the file at the top; an element's
    // by the member that holds its array.
    if (!step.ok && step.fault.at && !step.fault.named && (depth == 0 || !field_name.empty())) {
        String holder = depth == 0 ? String("the file") : tprint("\"%\"", field_name);
        step.fault.words = tprint("% %", holder, step.fault.words);
        step.fault.named = true;
    }
    return step;
}

// ---------------------------------------------------------------------------------------------
// Reading: enumerations.

namespace {

std::string_view trim_whitespace(std::string_view s) {
    while (!s.empty() && is_json_whitespace(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_json_whitespace(s.back())) s.remove_suffix(1);
    return s;
}

// Finds one member by name ("RED", " RED ", ".RED" or "Color.RED"); reports a miss.
bool find_enum_member(const Type_Info_Enum* description, std::string_view piece, uint64_t* bits) {
    std::string_view name = trim_whitespace(piece);
    std::string_view enum_name = description->name;
    // "Color.RED" drops "Color." only when a dot follows the full enum name, and ".RED" drops the
    // dot. Names then match exactly, case included, and the first match in order wins.
    if (name.size() > enum_name.size() && name.starts_with(enum_name) && name[enum_name.size()] == '.') {
        name.remove_prefix(enum_name.size() + 1);
    } else if (name.starts_with('.')) {
        name.remove_prefix(1);
    }
    for (int64_t i = 0; i < description->names.count; i++) {
        if (description->names[i].view() == name) {
            *bits = uint64_t(description->values[i]);
            return true;
        }
    }
    // Each miss is logged with the name as stripped.
    log_error("Enum \"%\" does not contain a member named \"%\".", enum_name, name);
    return false;
}

Parse_Step parse_enum_string(std::string_view text, void* destination, const Type_Info_Enum* description) {
    String_Result str = parse_string(text);
    if (!str.ok) return {str.remainder, false};
    // The members' values are kept as signed 64-bit numbers; their bits are read back in the
    // enumeration's own signedness, so an unsigned 64-bit value with the top bit set fits.
    uint64_t bits = 0;
    bool ok = true;
    // Flag enumerations take names joined by '|', as in "READ | WRITE". Each piece is trimmed and
    // looked up, and their values are OR'ed. Every piece is tried even after a miss, so each
    // unknown name is logged.
    if (description->enum_type_flags & ENUM_IS_FLAGS) {
        std::string_view rest = str.result.view();
        for (;;) {
            size_t bar = rest.find('|');
            uint64_t piece_bits = 0;
            if (find_enum_member(description, rest.substr(0, bar), &piece_bits)) {
                bits |= piece_bits;
            } else {
                ok = false;
            }
            if (bar == std::string_view::npos) break;
            rest.remove_prefix(bar + 1);
        }
    } else {
        ok = find_enum_member(description, str.result.view(), &bits);
    }
    if (ok) {
        const Type_Info_Integer* internal = description->internal_type;
        // In a signed type the bits read as int64. An int8 enum whose member is -1 gives all ones,
        // so negative with a magnitude of 1. A uint8 enum given a member value of 300 fails the
        // range check.
        bool negative = internal->is_signed && int64_t(bits) < 0;
        uint64_t magnitude = negative ? uint64_t(0) - bits : bits;
        ok = store_checked_integer(internal, destination, negative, magnitude);
    }
    JSON_Fault fault;
    // The fault points at the opening quote and quotes the whole string, every piece of a flag
    // string included.
    if (!ok) fault = {text.data(), tprint("holds \"%\", which is not one of the names it takes", str.result)};
    free_string(&str.result);
    return {str.remainder, ok, fault};
}

// ---------------------------------------------------------------------------------------------
// Reading: arrays.

// The element buffer: the layout of every Resizable_Array.
struct Element_Buffer {
    int64_t count = 0;
    char* data = nullptr;
    int64_t allocated = 0;
    std::pmr::memory_resource* allocator = nullptr;
};

char* add_element(Element_Buffer* buffer, const Type_Info* element_type, int64_t element_size, int64_t alignment) {
    // The capacity goes 8, 16, 32 and so on, doubling whenever it is full.
    if (buffer->count == buffer->allocated) {
        array_reserve_bytes(buffer, std::max<int64_t>(8, 2 * buffer->count), element_size, alignment);
    }
    char* element = buffer->data + buffer->count * element_size;
    buffer->count++;
    auto* record = static_cast<const Type_Info_Struct*>(element_type);
    // Each new element is set by its struct initializer or zeroed before it is read into, so an
    // element whose read fails still holds a defined value.
    if (element_type->type == Type_Info_Tag::STRUCT && record->initializer) {
        record->initializer(element);
    } else {
        std::memset(element, 0, size_t(element_size));
    }
    return element;
}

Parse_Step read_past_array(std::string_view text, bool ignore_unknown, Member_Renamer member_renamer, uint64_t flags,
                           int64_t depth) {
    // Expects the text after '[' with whitespace skipped and not empty. Elements are read with no
    // destination until ']', and a comma is required between them.
    for (bool first = true;; first = false) {
        if (text[0] == ']') break;
        if (!first) {
            if (text[0] != ',') return {text, false};
            text.remove_prefix(1);
        }
        Parse_Step element = parse_value(text, nullptr, nullptr, ignore_unknown, {}, member_renamer, flags, depth + 1);
        if (!element.ok) return element;
        text = skip_whitespace(element.remainder);
        // The text ended inside the array, so the read fails with an empty remainder, meaning cut
        // short.
        if (text.empty()) return {{}, false};
    }
    return {text.substr(1), true};
}

Parse_Step parse_array(std::string_view text, void* destination, const Type_Info_Array* description, bool ignore_unknown,
                       Member_Renamer member_renamer, uint64_t flags, int64_t depth) {
    int64_t element_size = 0;
    // The element size is only needed when elements are stored. A skip never reads the
    // description.
    if (destination) {
        element_size = description->element_type->runtime_size;
        quol_assert(element_size != -1, "Unknown element size");
    }
    quol_assert(!text.empty() && text[0] == '[', "Invalid array start %", text);
    std::string_view array_start = text;
    if (depth >= JSON_MAX_DEPTH) {
        report_nesting_too_deep(text);
        // The fault points at the '[' that is one level too deep.
        return {text, false, {text.data(), tprint("holds arrays and objects nested more than % levels deep", JSON_MAX_DEPTH)}};
    }
    text = skip_whitespace(text.substr(1));
    if (text.empty()) return {{}, false};
    if (!destination) return read_past_array(text, ignore_unknown, member_renamer, flags, depth);

    const Type_Info* element_type = description->element_type;
    int64_t alignment = type_alignment(element_type);
    Element_Buffer buffer;
    bool ok = true;
    JSON_Fault fault;
    for (;;) {
        // A ']' ends the list either at once, for "[]", or right after an element.
        if (text[0] == ']') break;
        if (buffer.count > 0) {
            if (text[0] != ',') {
                ok = false;
                break;
            }
            text = skip_whitespace(text.substr(1));
            // A comma must be followed by an element, so "[1,]" fails here.
            if (text.empty() || text[0] == ']') {
                ok = false;
                break;
            }
        }
        // A fixed array stops before storing one element too many. Four elements for a [3] fail at
        // the fourth, with the fault at the array's '['.
        if (description->array_type == Array_Type::FIXED && buffer.count == description->array_count) {
            log_error("Expected array of size %, but found array of with at least % elements\n", description->array_count,
                      description->array_count + 1);
            fault = {array_start.data(), tprint("holds more than % elements where % belong", description->array_count,
                                                description->array_count)};
            ok = false;
            break;
        }
        // The new element is counted before its value is read, so a failed element stays in the
        // buffer and is handed on with the others.
        char* element = add_element(&buffer, element_type, element_size, alignment);
        Parse_Step step = parse_value(text, element, element_type, ignore_unknown, {}, member_renamer, flags, depth + 1);
        if (!step.ok) {
            text = step.remainder;
            fault = step.fault;
            ok = false;
            break;
        }
        text = skip_whitespace(step.remainder);
        if (text.empty()) {
            ok = false;
            break;
        }
    }

    // What was gathered goes to the destination on failure too.
    if (description->array_type == Array_Type::VIEW) {
        // A view takes the buffer's data and count. Its extra capacity is not recorded.
        auto* view = static_cast<Array_View<char>*>(destination);
        view->count = buffer.count;
        view->data = buffer.data;
    } else if (description->array_count == -1) {
        *static_cast<Element_Buffer*>(destination) = buffer;
    } else {
        // A short fixed array is padded with fresh elements so that all array_count slots are
        // defined. "[1,2]" for a [3] leaves the third at its default and fails with "holds 2
        // elements where 3 belong", unless an earlier fault is already set.
        if (buffer.count != description->array_count) {
            log_error("Expected array of size %, but found array of size %.\n", description->array_count, buffer.count);
            if (ok) {
                fault = {array_start.data(), tprint("holds % elements where % belong", buffer.count, description->array_count)};
            }
            ok = false;
            while (buffer.count < description->array_count) add_element(&buffer, element_type, element_size, alignment);
        }
        // A fixed array lives inline in the destination, so the elements are copied there and the
        // temporary buffer is freed.
        if (description->array_count > 0) std::memcpy(destination, buffer.data, size_t(description->array_count * element_size));
        array_free_bytes(&buffer, element_size, alignment);
    }

    // Success needs both ok and the closing bracket. A fault set earlier travels back either way.
    if (!text.empty() && text[0] == ']') return {text.substr(1), ok, fault};
    return {text, false, fault};
}

// ---------------------------------------------------------------------------------------------
// Reading: objects.

struct Member_Offset {
    const Type_Info_Struct_Member* member;
    // Measured from the start of the outermost struct, so members reached through `using` land at
    // their true place.
    int64_t offset_in_bytes;
};

void fill_member_table(Hash_Table<Member_Offset>* table, const Type_Info_Struct* description, Member_Renamer member_renamer,
                       int64_t base_offset) {
    for (const Type_Info_Struct_Member& member : description->members) {
        if (member.flags & MEMBER_CONSTANT) continue;
        int64_t offset = base_offset + member.offset_in_bytes;
        // The reader looks up a key by exactly what the renamer returns, or by the member's name
        // when there is no renamer.
        String key = member_renamer ? member_renamer(&member) : member.name;
        bool found = false;
        // Two members under one key fail the assertion instead of one hiding the other.
        Member_Offset* entry = table_find_or_add(table, key, &found);
        quol_assert(!found, "Redeclaration of member \"%\": % (offset %) vs. % (offset %)", key, member.name, offset,
                    entry->member->name, entry->offset_in_bytes);
        *entry = {&member, offset};
        // A `using` struct member is a key itself, and its members are keys too, at offsets added
        // together: inner 4 inside a member at 16 gives 20.
        if ((member.flags & MEMBER_USING) && member.type->type == Type_Info_Tag::STRUCT) {
            fill_member_table(table, static_cast<const Type_Info_Struct*>(member.type), member_renamer, offset);
        }
    }
}

Parse_Step read_members(std::string_view text, void* destination, const Type_Info_Struct* description,
                        const Hash_Table<Member_Offset>* table, bool ignore_unknown, Member_Renamer member_renamer,
                        uint64_t flags, int64_t depth) {
    for (;;) {
        if (text.empty() || text[0] != '"') return {text, false};
        // A key without escapes is looked up where it lies; only an escaped one is decoded
        // into a string of its own, released when its member is done.
        std::string_view scan_start = text;
        // The key is scanned in place. Only a key with escapes is decoded into its own string,
        // which release_key frees once its value is read.
        Literal_Scan scan = scan_string_literal(text);
        if (!scan.ok) return {scan.remainder, false};
        String key = scan.content;
        bool key_owned = false;
        if (scan.escaped) {
            Unescape_Result decoded = unescape(scan.content);
            if (!decoded.ok) return {text, false};
            key = decoded.result;
            key_owned = true;
        }
        auto release_key = [&] {
            if (key_owned) free_string(&key);
        };
        text = scan.remainder;

        const Member_Offset* found = table_find(table, key.view());
        void* target = nullptr;
        const Type_Info* target_description = nullptr;
        // A key found in the table points the value at its field. An unknown key under
        // ignore_unknown leaves target null, so its value is read and dropped.
        if (found) {
            target = static_cast<char*>(destination) + found->offset_in_bytes;
            target_description = found->member->type;
        } else if (!ignore_unknown) {
            log_error("Missing member % in %", key, description ? type_name(description) : String("(none)"));
            // The fault points at the key's opening quote and is marked as named, so parse_value
            // adds no holder in front of it.
            JSON_Fault fault{scan_start.data(), tprint("\"%\" is not a member the game knows here", key), true};
            release_key();
            return {text, false, fault};
        }

        text = skip_whitespace(text);
        if (text.empty() || text[0] != ':') {
            release_key();
            return {text, false};
        }
        // The key is the value's field_name, so a fault inside is named after it. The key is
        // released only after the value is read, because field_name is a view into it.
        Parse_Step value = parse_value(text.substr(1), target, target_description, ignore_unknown, key.view(),
                                       member_renamer, flags, depth + 1);
        release_key();
        if (!value.ok) return value;
        text = skip_whitespace(value.remainder);
        // A missing comma ends the members, and the closing brace is checked below. So {"a":1
        // "b":2} fails at "b".
        if (text.empty() || text[0] != ',') break;
        text = skip_whitespace(text.substr(1));
    }
    if (text.empty() || text[0] != '}') return {text, false};
    return {text.substr(1), true};
}

Parse_Step parse_object(std::string_view text, void* destination, const Type_Info_Struct* description,
                        bool ignore_unknown, Member_Renamer member_renamer, uint64_t flags, int64_t depth) {
    quol_assert(!text.empty() && text[0] == '{', "Invalid object start %", text);
    if (depth >= JSON_MAX_DEPTH) {
        report_nesting_too_deep(text);
        return {text, false, {text.data(), tprint("holds arrays and objects nested more than % levels deep", JSON_MAX_DEPTH)}};
    }
    text = skip_whitespace(text.substr(1));
    if (text.empty()) return {{}, false};
    if (text[0] == '}') return {text.substr(1), true};

    // Records of up to six members fit the table's first storage here, on the stack.
    using Entry = Hash_Table<Member_Offset>::Entry;
    // Eight slots of entries, kept on the stack so that small records need no allocation.
    alignas(Entry) unsigned char first_storage[8 * sizeof(Entry)];
    Hash_Table<Member_Offset> table;
    // Without a description the table stays empty, so every key is unknown. Such an object passes
    // only with ignore_unknown.
    if (description) {
        table_init_borrowed(&table, reinterpret_cast<Entry*>(first_storage), 8);
        fill_member_table(&table, description, member_renamer, 0);
    }
    Parse_Step result = read_members(text, destination, description, &table, ignore_unknown, member_renamer, flags, depth);
    // The table is reset on the way out, whether the members were read or failed.
    table_reset(&table);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Reading: the first error in a player's words.

// The error of a failed read of `text` whose value's step ended with `step`.
JSON_Read_Error json_read_error(std::string_view text, const Parse_Step& step) {
    // The checks go in order. Text of only whitespace gives EMPTY. A fault gives NOT_EXPECTED at
    // its line and column.
    if (skip_whitespace(text).empty()) return {JSON_Error_Kind::EMPTY, {}, "the file is empty"};
    if (step.fault.at) {
        Text_Position at = text_position(text, step.fault.at);
        return {JSON_Error_Kind::NOT_EXPECTED, at, tprint("% (line %, column %)", step.fault.words, at.line, at.column)};
    }
    // Every step that fails on text it cannot read hands back the text there; only the end of
    // the text leaves nothing.
    if (skip_whitespace(step.remainder).empty()) {
        return {JSON_Error_Kind::CUT_SHORT, {}, "the file ends before its JSON does (cut short)"};
    }
    // {"a" 1} stops at the 1, where the colon belonged, and is reported as not JSON at that
    // position.
    Text_Position at = text_position(text, skip_whitespace(step.remainder).data());
    return {JSON_Error_Kind::NOT_JSON, at, tprint("the file is not valid JSON at line %, column %", at.line, at.column)};
}

// The error of a read whose value is followed by `rest`.
JSON_Read_Error json_trailing_error(std::string_view text, std::string_view rest) {
    // In "{} x", the fault points at the x.
    Text_Position at = text_position(text, rest.data());
    return {JSON_Error_Kind::NOT_JSON, at,
            tprint("the file is not valid JSON at line %, column % (more follows the end of its value)", at.line, at.column)};
}

}  // namespace

JSON_Read_Error json_read_text(std::string_view text, void* destination, const Type_Info* description,
                               bool ignore_unknown, Member_Renamer member_renamer, uint64_t flags) {
    // Empty text goes straight to json_read_error, which reports it as EMPTY.
    if (text.empty()) return json_read_error(text, {text, false});
    Parse_Step step = parse_value(text, destination, description, ignore_unknown, {}, member_renamer, flags);
    if (!step.ok) return json_read_error(text, step);
    // Only whitespace may follow the top value. Anything else fails with a trailing error, even
    // though the destination has already been filled.
    std::string_view rest = skip_whitespace(step.remainder);
    if (!rest.empty()) {
        log_error("Unexpected trailing characters: %", rest);
        return json_trailing_error(text, rest);
    }
    return {};
}
