/*
 * Tests the JSON text writer and its round trips. It escapes strings into quoted JSON, finds the
 * first byte that needs an escape, and classifies float bit patterns as NaN or infinity to write
 * them by flag. A described struct is written, read back and written again, and both writes must
 * match. Text_Record carries one string, one float and one double, so each kind of value takes
 * part in the round trip.
 */
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "json_test_support.h"
#include "save_records.h"

struct Text_Record {
    String text;
    float f32;
    double f64;
};
DESCRIBE_STRUCT(Text_Record, text, f32, f64);

namespace {

// Quotes and escapes s through json_append_escaped and returns the finished text.
std::string escaped(std::string_view s) {
    String_Builder builder;
    json_append_escaped(&builder, s);
    return std::string(builder_view(&builder));
}

std::string special(uint64_t flags, Special_Float s) {
    String_Builder builder;
    append_special_float(&builder, flags, s.is_nan, s.is_negative);
    return std::string(builder_view(&builder));
}

TEST(JsonEscaping, ControlBytesQuotesAndBackslashes) {
    using namespace std::string_view_literals;
    EXPECT_EQ(escaped(""), "\"\"");
    EXPECT_EQ(escaped("a\nb\x01" "c"), "\"a\\nb\\u0001c\"");
    EXPECT_EQ(escaped("\\n"), "\"\\\\n\"");
    EXPECT_EQ(escaped("say \"x\"\r\t"), "\"say \\\"x\\\"\\r\\t\"");
    EXPECT_EQ(escaped("\x1b\b\f"), "\"\\u001b\\u0008\\u000c\"");
    EXPECT_EQ(escaped("\0"sv), "\"\\u0000\"");
    // Slash, DEL and bytes above 0x7F are copied as they are.
    EXPECT_EQ(escaped("a/b"), "\"a/b\"");
    EXPECT_EQ(escaped("\xc3\xa9\x7f\xff"), "\"\xc3\xa9\x7f\xff\"");
}

TEST(JsonEscaping, FindEscapeIndex) {
    // -1 means no byte needs escaping; bytes 0x7F and above are not escape bytes.
    EXPECT_EQ(find_escape_index("plain \x7f\x80 text"), -1);
    EXPECT_EQ(find_escape_index("ab\"c"), 2);
    EXPECT_EQ(find_escape_index("\x1f"), 0);
    EXPECT_EQ(find_escape_index(""), -1);
    // Every position of a longer text, whichever byte needs the escape.
    for (char special : {'"', '\\', '\0', '\x1f', '\n'}) {
        for (size_t at = 0; at < 24; at++) {
            std::string s(24, '\xff');
            s[at] = special;
            EXPECT_EQ(find_escape_index(s), int64_t(at));
        }
    }
    // The byte values next to those of quote and backslash are not reported.
    EXPECT_EQ(find_escape_index(std::string(24, ' ') + "\x7f\x80\x21\x5b\x5d"), -1);
}

TEST(JsonSpecialFloats, ClassifyBitPatterns) {
    // An all-ones exponent with a zero fraction is an infinity and with a set fraction a NaN, and
    // the top bit gives the sign, in both the 64-bit and the 32-bit layouts.
    auto nan64 = classify_special_float(uint64_t(0x7FF8000000000000));
    auto inf64 = classify_special_float(uint64_t(0x7FF0000000000000));
    auto minus_inf64 = classify_special_float(uint64_t(0xFFF0000000000000));
    auto nan32 = classify_special_float(uint32_t(0x7FC00000));
    auto inf32 = classify_special_float(uint32_t(0x7F800000));
    auto minus_inf32 = classify_special_float(uint32_t(0xFF800000));
    for (auto [s, text] : {std::pair{nan64, "\"NaN\""}, {inf64, "\"Infinity\""}, {minus_inf64, "\"-Infinity\""},
                           {nan32, "\"NaN\""}, {inf32, "\"Infinity\""}, {minus_inf32, "\"-Infinity\""}}) {
        EXPECT_TRUE(s.is_nan || s.is_infinite);
        // Flag 2 writes quoted words, while flags 1 and 0 both fall back to null.
        EXPECT_EQ(special(2, s), text);
        EXPECT_EQ(special(1, s), "null");
        EXPECT_EQ(special(0, s), "null");
    }
    EXPECT_TRUE(nan64.is_nan && !nan64.is_infinite);
    EXPECT_TRUE(minus_inf32.is_infinite && minus_inf32.is_negative);
    // A finite value still reports its sign, and the largest finite float is not taken for an
    // infinity.
    auto finite = classify_special_float(std::bit_cast<uint64_t>(-1.5));
    EXPECT_FALSE(finite.is_nan || finite.is_infinite);
    EXPECT_TRUE(finite.is_negative);
    auto largest = classify_special_float(std::bit_cast<uint32_t>(std::numeric_limits<float>::max()));
    EXPECT_FALSE(largest.is_nan || largest.is_infinite);
}

// Loading a save writes its state again for the checksum: write, read back, write again must
// give the same bytes for every float and string.
std::string write_record(const Text_Record& record, uint64_t flags = 1) {
    // The ignore and rename hooks are passed through unchanged; the returned text is copied and
    // then freed here.
    String text = json_write_string(record, "\t", member_has_ignore_note, rename_by_note, flags);
    std::string result(text.view());
    free_string(&text);
    return result;
}

void expect_round_trip(const Text_Record& record, uint64_t flags = 1) {
    std::string first = write_record(record, flags);
    // The read uses the same rename hook and flags as the write, and its string is freed after the
    // second write.
    auto [read, ok, read_error] = json_parse_string<Text_Record>(first, true, rename_by_note, flags);
    ASSERT_TRUE(ok) << first;
    std::string second = write_record(read, flags);
    EXPECT_EQ(first, second);
    free_string(&read.text);
}

TEST(JsonRoundTrip, FloatsKeepTheirText) {
    std::mt19937_64 random(42);
    for (int i = 0; i < 2000; i++) {
        // A fixed seed makes the bit patterns repeatable. Non-finite draws are replaced with 1,
        // since flag 1 writes those values as null.
        uint64_t bits = random();
        double f64 = std::bit_cast<double>(bits);
        // The float takes the upper 32 bits of the same draw.
        float f32 = std::bit_cast<float>(uint32_t(bits >> 32));
        if (!std::isfinite(f64)) f64 = 1.0;
        if (!std::isfinite(f32)) f32 = 1.0f;
        expect_round_trip({"", f32, f64});
    }
    for (double value : {0.0, -0.0, 0.0078125, -0.0078125, 1e20, 1e300, -1e-300, 2.0 / 3.0, 9007199254740993.0}) {
        expect_round_trip({"", float(value), value});
    }
    expect_round_trip({"", std::numeric_limits<float>::max(), std::numeric_limits<double>::max()});
    expect_round_trip({"", std::numeric_limits<float>::denorm_min(), std::numeric_limits<double>::lowest()});
}

TEST(JsonRoundTrip, SpecialFloatWordsWithFlagTwo) {
    // With flag 2, NaN and infinities are written as words and must read back to values that write
    // the same words.
    expect_round_trip({"", std::numeric_limits<float>::infinity(), std::nan("")}, 2);
    expect_round_trip({"", std::nanf(""), -std::numeric_limits<double>::infinity()}, 2);
}

TEST(JsonRoundTrip, StringsKeepTheirBytes) {
    using namespace std::string_view_literals;
    for (std::string_view s : {""sv, "plain"sv, "quote \" backslash \\ slash /"sv, "\n\r\t\b\f\x01\x1f"sv, "\0zero"sv,
                               "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \x7f"sv, "\\u0041 stays text"sv}) {
        expect_round_trip({String(s), 1, 1});
    }
    std::string all_bytes;
    // Every byte value from 0 to 255 in one string, invalid UTF-8 included, must survive the write
    // and the read unchanged.
    for (int b = 0; b < 256; b++) all_bytes.push_back(char(b));
    expect_round_trip({String(all_bytes), 1, 1});
}

}  // namespace
