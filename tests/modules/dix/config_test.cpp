/*
 * Tests load_config, which reads data/config.dix relative to the working directory into the
 * globals speed and dash_speed from config.hero_data. Problems reach the player as notices, while
 * the reader's own messages go to standard output. Each test works in a fresh temporary folder
 * that SetUp makes current and TearDown deletes after restoring the saved directory. Speeds and
 * notices are zeroed first, so values left unchanged by a failed load can be told apart. The cases
 * cover float-only values, followed references, a missing file, syntax errors with their
 * positions, a UTF-8 byte order mark and UTF-16 files.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <random>

#include "dix/module.h"
#include "file_management/runtime_config.h"
#include "ui_management/notices.h"

namespace {

namespace fs = std::filesystem;

// Each test runs load_config in a folder of its own holding data/config.dix.
class Load_Config : public ::testing::Test {
protected:
    // Declared before use_arena so it exists when use_arena is built from it, and it is destroyed
    // after it because members are destroyed in reverse order.
    std::pmr::monotonic_buffer_resource arena;
    Push_Allocator use_arena{&arena};
    fs::path saved_dir = fs::current_path();
    // The random suffix keeps runs of this test in parallel from sharing a folder.
    fs::path dir = fs::temp_directory_path() / ("quol_config_" + std::to_string(std::random_device{}()));

    void SetUp() override {
        fs::create_directories(dir / "data");
        // load_config opens a relative path, so making this folder current is what points it at
        // the test file.
        fs::current_path(dir);
        speed = dash_speed = 0;
        notices = {};
    }
    void TearDown() override {
        fs::current_path(saved_dir);
        fs::remove_all(dir);
    }

    // Writes the file, runs load_config and returns what it printed.
    std::string load(const std::string& text) {
        // Binary mode writes every byte as given, which the NUL, byte order mark and UTF-16 cases
        // need. The temporary stream closes at the end of this statement, before load_config reads
        // the file.
        std::ofstream(dir / "data" / "config.dix", std::ios::binary) << text;
        ::testing::internal::CaptureStdout();
        load_config();
        return ::testing::internal::GetCapturedStdout();
    }
    // The notices posted since the last call, oldest first.
    std::vector<std::string> taken_notices() {
        std::vector<std::string> texts;
        for (const Notice& notice : notices.items) {
            // Named in the system's separators, compared in one form here.
            std::string text = notice.text;
            // Turns the system's separator into '/', so one expected string serves every platform.
            std::replace(text.begin(), text.end(), PLAYER_PATH_SEPARATOR, '/');
            texts.push_back(text);
        }
        // Cleared so the next call sees only the notices of the next load.
        notices = {};
        return texts;
    }
};

TEST_F(Load_Config, TakesOnlyFloats) {
    // Standard output stays silent; the player is told which key was not read and why.
    EXPECT_EQ(load("config = { hero_data = { speed = 300; dash_speed = 1200.0; }; };"), "");
    // The integer 300 is refused and speed keeps its 0, while dash_speed on the same line is read.
    EXPECT_EQ(speed, 0.0f);
    EXPECT_EQ(dash_speed, 1200.0f);
    EXPECT_EQ(taken_notices(), std::vector<std::string>{
                                   "Configuration: config.hero_data.speed is the integer 300, not a float (write 300.0)"});

    // The reference walk is followed to its float 280.5.
    EXPECT_EQ(load("walk = 280.5; config = { hero_data = { speed = walk; }; };"), "");
    EXPECT_EQ(speed, 280.5f);
    EXPECT_EQ(dash_speed, 1200.0f);  // kept: not in the file
    EXPECT_EQ(taken_notices(), std::vector<std::string>{"Configuration: config.hero_data.dash_speed is missing"});

    speed = dash_speed = 0;
    // hero_data at the top level is not inside config, so both keys are reported missing.
    EXPECT_EQ(load("hero_data = { speed = 300.0; dash_speed = 1200.0; };"), "");
    EXPECT_EQ(speed + dash_speed, 0.0f);
    EXPECT_EQ(taken_notices(), (std::vector<std::string>{"Configuration: config.hero_data.speed is missing",
                                                         "Configuration: config.hero_data.dash_speed is missing"}));

    // dash = dash refers to itself, so following it never ends and it is reported instead of read.
    EXPECT_EQ(load("config = { hero_data = { speed = \"fast\"; dash_speed = dash; }; }; dash = dash;"), "");
    EXPECT_EQ(taken_notices(),
              (std::vector<std::string>{
                  "Configuration: config.hero_data.speed is a string, not a float",
                  "Configuration: config.hero_data.dash_speed is a reference that goes round in a circle or too deep"}));
}

TEST_F(Load_Config, MissingFileOrSyntaxErrorLeavesTheSpeeds) {
    ::testing::internal::CaptureStderr();
    // No file was written in this folder, so the open fails with code 2 on standard error.
    load_config();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Could not open file \"data/config.dix\": code 2, No such file or directory\n");
    EXPECT_EQ(taken_notices(), std::vector<std::string>{"Configuration not read: the file could not be opened (No "
                                                        "such file or directory): data/config.dix"});

    // Standard output keeps the reader's token codes; the player reads what they wrote, where.
    struct Syntax_Error {
        std::string text, output, notice;
    };
    // Standard output gives zero-based columns and the notice gives one-based ones: 2:51 is column
    // 52.
    const Syntax_Error errors[] = {
        {"config = {\n  hero_data = { speed = 300.0; dash_speed = 1200.0 };\n};",
         "data/config.dix:2:51\nERROR: Unexpected token. Expected 59 but got 125\n",
         "expected ';' but found '}' at line 2, column 52"},
        {"config = {\n    hero_data = { speed = 300.0 dash_speed = 1200.0; };\n};\n",
         "data/config.dix:2:32\nERROR: Unexpected token. Expected 59 but got 260\n",
         "expected ';' but found the name dash_speed at line 2, column 33"},
        {"config = { hero_data = { speed 300.0; }; };",
         "data/config.dix:1:31\nERROR: Unexpected token. Expected 61 but got 259\n",
         "expected '=' but found the number 300.0 at line 1, column 32"},
        {std::string("config = { hero_data = { speed = 300.0;\0 }; };", 45),
         "data/config.dix:1:39\nERROR: Unexpected token. Expected 260 but got 0\n",
         "expected a name but found a NUL byte at line 1, column 40"},
        {"config = { hero_data = { speed = 300.0;",
         "data/config.dix:1:38\nERROR: Unexpected token. Expected 59 but got 256\n",
         "expected ';' but found the end of the file"},
        {"name = \"no end;\n", "data/config.dix:1:7\nERROR: Unexpected token 257\n\n",
         "expected a value but found a string that is never closed, too long or holds an escape the format lacks "
         "at line 1, column 8"},
        // A message that ends in a line feed of its own keeps its empty line on standard output only.
        {"speed = -5.0;", "data/config.dix:1:8\nERROR: Unexpected token 45\n\n",
         "expected a value but found '-' at line 1, column 9"},
    };
    // Every case leaves both speeds at zero and wraps its notice between "Configuration not read:
    // " and the file's path.
    for (const Syntax_Error& error : errors) {
        EXPECT_EQ(load(error.text), error.output);
        EXPECT_EQ(speed + dash_speed, 0.0f);
        EXPECT_EQ(taken_notices(),
                  std::vector<std::string>{"Configuration not read: " + error.notice + ": data/config.dix"});
    }
}

// Notepad and PowerShell 5 start their UTF-8 with a byte order mark; PowerShell 5's `>` writes UTF-16.
TEST_F(Load_Config, AUtf8MarkIsSkippedAndUtf16IsNamed) {
    const std::string mark = "\xEF\xBB\xBF";
    // The three bytes are the UTF-8 byte order mark, which is skipped and not read as text.
    EXPECT_EQ(load(mark + "config = { hero_data = { speed = 280.0; dash_speed = 1200.0; }; };"), "");
    EXPECT_EQ(speed, 280.0f);
    EXPECT_EQ(dash_speed, 1200.0f);
    // Columns count from the first character after the mark.
    EXPECT_EQ(load(mark + "speed 280.0;"), "data/config.dix:1:6\nERROR: Unexpected token. Expected 61 but got 259\n");
    // Drops the notice of the bad load above so it doesn't reach the UTF-16 checks.
    taken_notices();

    const std::string text = "config = { hero_data = { speed = 300.0; dash_speed = 900.0; }; };";
    std::string little_endian = "\xFF\xFE", big_endian = "\xFE\xFF";
    // Each ASCII character becomes two bytes, in the byte order named by the mark written before
    // it.
    for (char c : text) {
        little_endian += {c, '\0'};
        big_endian += {'\0', c};
    }
    for (const std::string& utf16 : {little_endian, big_endian}) {
        speed = dash_speed = 0;
        ::testing::internal::CaptureStderr();
        // The UTF-16 message goes to standard output and nothing to standard error, and no speed
        // is read.
        EXPECT_EQ(load(utf16), "data/config.dix: ERROR: the file is UTF-16 text and must be saved as UTF-8\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(speed + dash_speed, 0.0f);
        EXPECT_EQ(taken_notices(), std::vector<std::string>{"Configuration not read: the file is UTF-16 text and "
                                                            "must be saved as UTF-8: data/config.dix"});
    }
}

TEST_F(Load_Config, TheShippedConfigurationGivesBothSpeeds) {
    // Runs in the source tree to read the shipped data/config.dix; TearDown still returns to the
    // saved folder.
    fs::current_path(QUOL_SOURCE_DIR);
    ::testing::internal::CaptureStdout();
    load_config();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(notices.items.empty());
    EXPECT_GT(speed, 0.0f);
    // The shipped file must produce no output and no notices, with dash_speed above speed.
    EXPECT_GT(dash_speed, speed);
}

}  // namespace
