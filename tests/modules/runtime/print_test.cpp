/*
 * Tests the runtime's text layer: float_text's fixed-point rendering, tprint and sprint formatting
 * with % placeholders, the logger's choice of output stream, and read_entire_file. The text helper
 * copies a String's bytes into a std::string so that results can be compared with EXPECT_EQ.
 * tprint results live in temporary storage, so they are compared before any reset. The sprint test
 * resets on purpose, to show that its text survives the reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "runtime.h"

namespace {

// Copies the bytes out, so the comparison no longer depends on the String's storage staying alive.
std::string text(String s) { return std::string(s.view()); }

TEST(FloatText, MatchesTheFixedPointForm) {
    EXPECT_EQ(float_text(0.1f), "0.1");
    EXPECT_EQ(float_text(1.1f), "1.1");
    // 100.7f has no exact float value; the stored value is about 100.69999695, which gives
    // 100.699997 at six decimals. Trailing zeros are trimmed, which is why 0.1f (0.100000 at six
    // decimals) prints as 0.1.
    EXPECT_EQ(float_text(100.7f), "100.699997");
    EXPECT_EQ(float_text(800.0f), "800");
    EXPECT_EQ(float_text(412.5f), "412.5");
    EXPECT_EQ(float_text(-96.25f), "-96.25");
    // The nearest float to 123456789 is 123456792, while the double overload keeps 123456789, so
    // the argument's type sets the precision.
    EXPECT_EQ(float_text(123456789.0f), "123456792");
    EXPECT_EQ(float_text(123456789.0), "123456789");
    // 1e20 is written out in full, with no exponent form.
    EXPECT_EQ(float_text(1e20), "100000000000000000000");
    EXPECT_EQ(float_text(1.0 / 3.0), "0.333333");
    // The output has six decimals with rounding: 2/3 = 0.6666666… rounds up to 0.666667.
    EXPECT_EQ(float_text(2.0 / 3.0), "0.666667");
}

TEST(FloatText, ZerosSignsAndHalfwayRounding) {
    EXPECT_EQ(float_text(0.0f), "0");
    // The sign of negative zero is kept.
    EXPECT_EQ(float_text(-0.0f), "-0");
    EXPECT_EQ(float_text(0.0000001), "0");
    // -0.0000001 rounds to zero at six decimals but keeps its minus sign.
    EXPECT_EQ(float_text(-0.0000001), "-0");
    // 0.0078125 is exact in binary and lies exactly halfway at the sixth decimal (0.007812|5). It
    // rounds up in magnitude to 0.007813 for both signs.
    EXPECT_EQ(float_text(0.0078125), "0.007813");
    EXPECT_EQ(float_text(-0.0078125), "-0.007813");
    // The next float above 3 is about 3.00000024, and two steps up is about 3.00000048. Both are
    // 3.000000 at six decimals, so both trim to 3.
    EXPECT_EQ(float_text(std::nextafter(3.0f, 4.0f)), "3");
    EXPECT_EQ(float_text(std::nextafter(std::nextafter(3.0f, 4.0f), 4.0f)), "3");
}

TEST(Format, DefaultTextForms) {
    EXPECT_EQ(text(tprint("% % %", 42, -7, uint64_t(18446744073709551615ull))), "42 -7 18446744073709551615");
    // The minimum int64_t has no positive counterpart, which makes it a sign-handling edge case.
    EXPECT_EQ(text(tprint("%", std::numeric_limits<int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(text(tprint("% and %", true, false)), "true and false");
    EXPECT_EQ(text(tprint("[%|%|%]", String("counted"), std::string_view("view"), "literal")), "[counted|view|literal]");
    // A % inside an argument's text is copied as it is; only the format string is scanned for
    // placeholders.
    EXPECT_EQ(text(tprint("%/quol.sav", String("C:/Users/a%b"))), "C:/Users/a%b/quol.sav");
    EXPECT_EQ(text(tprint("no placeholders")), "no placeholders");
}

// On a count mismatch, tprint writes a report to standard error and still returns text. Surplus
// placeholders stay as a literal %, and surplus arguments are dropped.
TEST(Format, ArgumentCountMismatchIsReportedNotUndefined) {
    testing::internal::CaptureStderr();
    String fewer = tprint("a % b % c", 1);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text(fewer), "a 1 b % c");
    EXPECT_NE(report.find("2 placeholders but 1 arguments"), std::string::npos) << report;

    testing::internal::CaptureStderr();
    String more = tprint("only %", 1, 2);
    report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text(more), "only 1");
    EXPECT_NE(report.find("1 placeholders but 2 arguments"), std::string::npos) << report;
}

// The text is read after reset_temporary_storage, so it must not live in temporary storage;
// free_string then leaves count at zero.
TEST(Format, SprintOwnsItsText) {
    String owned = sprint("Day: %", 12);
    reset_temporary_storage();
    EXPECT_EQ(text(owned), "Day: 12");
    free_string(&owned);
    EXPECT_EQ(owned.count, 0);
}

TEST(Logger, ErrorsGoToStandardErrorOthersToStandardOutput) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log_message("plain");
    log_message("already ends\n");
    // An error message goes to standard error. A newline is added only when the message lacks one,
    // as the second message shows.
    log_message("bad", LOG_FLAG_ERROR);
    log_message("hidden", LOG_FLAG_VERBOSE_ONLY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain\nalready ends\n");
}

TEST(Files, MissingFileIsReportedAndFails) {
    testing::internal::CaptureStderr();
    File_Contents file = read_entire_file("no/such/file.dix");
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(file.text.count, 0);
    // The report carries the quoted path, code 2 and that code's system message.
    EXPECT_EQ(report, "Could not open file \"no/such/file.dix\": code 2, No such file or directory\n");
}

TEST(Files, ReadsEveryByte) {
    // A random suffix keeps concurrent runs from sharing one file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("quol_runtime_files_test_" + std::to_string(std::random_device{}()) + ".bin"))
                           .string();
    // The explicit length keeps the embedded NUL. The \r\n checks that no newline translation
    // happens on reading.
    std::string bytes("a\0b\r\nc", 6);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    File_Contents file = read_entire_file(path);
    // The file is removed before the asserts, so a failed assert does not leave it behind.
    remove(path.c_str());
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(std::string(file.text.view()), bytes);
    free_string(&file.text);
}

}  // namespace
