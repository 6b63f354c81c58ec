// Files, text files, images in memory, hashing and the trace-log format.
#include "raylib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under the system temporary directory, named after the process id
// and the test, so two runs at once or two tests of this file never share one. Whatever a run that
// died left under that name is removed before the folder is made again.
struct Scratch_Directory : testing::Test {
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() / ("quol-files-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    // Joins name under root; path("") gives root followed by a separator, the form ChangeDirectory
    // is handed below.
    std::string path(const char* name) const { return (root / name).string(); }
};

using Files = Scratch_Directory;

TEST_F(Files, MakeDirectoryCreatesMissingParents) {
    // Three levels, none of which exists yet.
    std::string deep = path("a/b/c");
    EXPECT_EQ(MakeDirectory(deep.c_str()), 0);
    EXPECT_TRUE(DirectoryExists(deep.c_str()));
    // A directory that already exists is still a success, so callers need not check first.
    EXPECT_EQ(MakeDirectory(deep.c_str()), 0);  // already there
    // A trailing separator is accepted and names the same directory.
    EXPECT_EQ(MakeDirectory((path("d/e") + "/").c_str()), 0);
    EXPECT_TRUE(DirectoryExists(path("d/e").c_str()));

    // Null, empty, and a path whose parent is a regular file each give -1 instead of creating
    // anything.
    EXPECT_EQ(MakeDirectory(nullptr), -1);
    EXPECT_EQ(MakeDirectory(""), -1);
    std::ofstream(path("plain")) << "x";
    EXPECT_EQ(MakeDirectory(path("plain/below").c_str()), -1);
}

TEST_F(Files, ExistenceTests) {
    std::ofstream(path("file.txt")) << "x";
    EXPECT_TRUE(FileExists(path("file.txt").c_str()));
    EXPECT_TRUE(FileExists(root.string().c_str()));  // directories count as files
    EXPECT_FALSE(FileExists(path("missing").c_str()));
    EXPECT_FALSE(FileExists(nullptr));
    EXPECT_TRUE(DirectoryExists(root.string().c_str()));
    EXPECT_FALSE(DirectoryExists(path("file.txt").c_str()));
    EXPECT_FALSE(DirectoryExists(nullptr));
}

// A missing file and an empty one both give nullptr, so the caller cannot tell them apart by the
// result; only the warning differs, "open" against "read".
TEST_F(Files, LoadFileTextMissingOrEmptyGivesNullWithWarning) {
    std::string missing = path("missing.txt");
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadFileText(missing.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: FILEIO: [" + missing + "] Failed to open text file\n");

    std::ofstream(path("empty.txt")).close();
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadFileText(path("empty.txt").c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: FILEIO: [" + path("empty.txt") + "] Failed to read text file\n");

    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadFileText(nullptr), nullptr);
    // With no name there is no bracketed path in the warning.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: FILEIO: File name provided is not valid\n");
}

// The lines and results measured on the real library: the path is logged as it was given.
TEST_F(Files, ChangeDirectoryAndTheProgramsFolder) {
    fs::path before = fs::current_path();
    // Ends in a separator, and the INFO line below shows it unchanged, so the path is logged
    // exactly as passed.
    std::string folder = path("");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ChangeDirectory(folder.c_str()));
    // A missing relative name, an empty one and null all fail and keep the current directory; null
    // is printed as "(null)".
    EXPECT_FALSE(ChangeDirectory("missing"));
    EXPECT_FALSE(ChangeDirectory(""));
    EXPECT_FALSE(ChangeDirectory(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "INFO: SYSTEM: Working Directory: " + folder + "\n"
              "WARNING: SYSTEM: Failed to change to directory: missing\n"
              "WARNING: SYSTEM: Failed to change to directory: \n"
              "WARNING: SYSTEM: Failed to change to directory: (null)\n");
    // Checked after the failing calls, which must not have moved the working directory away from
    // root.
    EXPECT_TRUE(fs::equivalent(GetWorkingDirectory(), root));
    // Restored before TearDown removes root, which would otherwise be the process's working
    // directory for every later test.
    fs::current_path(before);

    std::string program = GetApplicationDirectory();
    ASSERT_FALSE(program.empty());
    // The program's folder ends in the platform's own separator, and it does not follow the
    // working directory changed above.
    EXPECT_EQ(program.back(), static_cast<char>(fs::path::preferred_separator));
    EXPECT_TRUE(DirectoryExists(program.c_str()));
    EXPECT_FALSE(fs::equivalent(program, root));
}

TEST_F(Files, SaveAndLoadTextKeepBytes) {
    std::string file = path("save.txt");
    testing::internal::CaptureStdout();
    // CR LF comes back as CR LF: neither save nor load translates line ends.
    EXPECT_TRUE(SaveFileText(file.c_str(), "line one\r\nline two\n"));
    char* text = LoadFileText(file.c_str());
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "line one\r\nline two\n");
    UnloadFileText(text);
    EXPECT_EQ(log, "INFO: FILEIO: [" + file + "] Text file saved successfully\n"
                   "INFO: FILEIO: [" + file + "] Text file loaded successfully\n");

    EXPECT_TRUE(SaveFileText(file.c_str(), ""));  // empty text is a success
    EXPECT_EQ(fs::file_size(file), 0u);

    // Its parent folders do not exist; SaveFileText, unlike MakeDirectory, does not create them
    // and fails with a warning.
    std::string unreachable = path("no/such/dir/save.txt");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SaveFileText(unreachable.c_str(), "x"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: FILEIO: [" + unreachable + "] Failed to open text file\n");
}

TEST(ComputeSHA256, FirstWordsAndSharedResult) {
    // Compares only the first 32-bit word of the digest, which is enough to tell a wrong padding
    // or block count apart.
    auto first_word = [](std::string message) {
        return ComputeSHA256(reinterpret_cast<unsigned char*>(message.data()), static_cast<int>(message.size()))[0];
    };
    EXPECT_EQ(first_word("abc"), 0xba7816bfu);
    // SHA-256 appends a 0x80 byte and an 8-byte length, so a 64-byte block holds at most 55
    // message bytes; 56, 59 and 60 bytes all push the padding into a second block, and the empty
    // message is padding alone.
    EXPECT_EQ(first_word(std::string(56, 'a')), 0x5e8af709u);
    EXPECT_EQ(first_word(std::string(59, 'a')), 0xc0cc3bd7u);
    EXPECT_EQ(first_word(std::string(60, 'a')), 0x11ee3912u);
    EXPECT_EQ(first_word(""), 0xe3b0c442u);
    unsigned char byte = 'a';
    // The pointers are compared, not the words: both calls return the same storage, so a result is
    // overwritten by the next hash.
    EXPECT_EQ(ComputeSHA256(&byte, 1), ComputeSHA256(&byte, 1));  // one static result
}

TEST(Images, GenerateAndConvertFormats) {
    Image image = GenImageColor(2, 1, Color{200, 100, 50, 128});
    EXPECT_EQ(image.format, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    EXPECT_EQ(image.mipmaps, 1);
    void* before = image.data;
    ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    EXPECT_EQ(image.data, before);  // already that format: untouched

    ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE);
    EXPECT_EQ(image.format, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE);
    // (200, 100, 50) weighted 0.299, 0.587, 0.114 is 59.8 + 58.7 + 5.7 = 124.2, kept as 124; the
    // alpha of 128 is dropped.
    EXPECT_EQ(static_cast<unsigned char*>(image.data)[0], 124);
    ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    auto* rgba = static_cast<unsigned char*>(image.data);
    // Bytes 4 to 7 are the second pixel: the grey is copied into red, green and blue, and alpha
    // comes back as 255 because grayscale held none.
    EXPECT_EQ(rgba[4], 124);
    EXPECT_EQ(rgba[6], 124);
    EXPECT_EQ(rgba[7], 255);
    UnloadImage(image);

    Image empty = {};
    ImageFormat(&empty, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE);  // silently nothing
    EXPECT_EQ(empty.data, nullptr);
    UnloadImage(empty);
    // A zero dimension gives an image with no data rather than an allocation of zero bytes.
    EXPECT_EQ(GenImageColor(0, 5, WHITE).data, nullptr);
}

TEST(Images, MissingOrUnsupportedFileGivesEmptyImage) {
    testing::internal::CaptureStdout();
    Image missing = LoadImage("no-such-image.png");
    // Compared exactly: a missing file logs this one warning and nothing else.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: FILEIO: [no-such-image.png] Failed to open file\n");
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.width, 0);

    std::string text_file = (fs::temp_directory_path() / ("quol-image-" + std::to_string(::getpid()) + ".txt")).string();
    std::ofstream(text_file) << "not an image";
    testing::internal::CaptureStdout();
    Image unsupported = LoadImage(text_file.c_str());
    std::string log = testing::internal::GetCapturedStdout();
    fs::remove(text_file);
    EXPECT_EQ(unsupported.data, nullptr);
    // Searched for rather than compared, so only these two lines in this order are required of the
    // log.
    EXPECT_NE(log.find("WARNING: IMAGE: Data format not supported\nWARNING: IMAGE: Failed to load image data\n"),
              std::string::npos);
}

// Checked as one exact string: each line gets its level prefix and a newline, LOG_DEBUG prints
// nothing at the default threshold, and the 300-character message comes out as 244 characters
// after "ERROR: ".
TEST(TraceLog, PrefixThresholdAndCut) {
    testing::internal::CaptureStdout();
    TraceLog(LOG_INFO, "FILEIO: [%s] value %d", "x.txt", 5);
    TraceLog(LOG_WARNING, "AUDIO: Failed to initialize playback device");
    TraceLog(LOG_DEBUG, "not shown at the default level");
    std::string long_format(300, 'y');
    TraceLog(LOG_ERROR, long_format.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "INFO: FILEIO: [x.txt] value 5\n"
                   "WARNING: AUDIO: Failed to initialize playback device\n"
                   "ERROR: " + std::string(244, 'y') + "\n");
}

}  // namespace
