#include "file_management/logs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <type_traits>
#include <vector>

#include "file_management/dir_manager.h"
#include "os.h"
#include "raylib.h"
#include "scene_management/scene_manager.h"

String log_path;

static const char* operating_system_name() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(__linux__)
    return "Linux";
#else
    return "unknown";
#endif
}

static String compiler_name() {
#if defined(__clang__)
    return tprint("clang %.%.%", __clang_major__, __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
    return tprint("gcc %.%.%", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#elif defined(_MSC_FULL_VER)
    return tprint("MSVC %", _MSC_FULL_VER);
#else
    return "unknown";
#endif
}

String get_log_filename() {
    Os_Calendar_Time now = os_local_time();
    return tprint("log_created_at_%_%_%_at_time_%_%", now.year, now.month, now.day, now.hour, now.minute);
}

// Binary append: the file keeps what earlier runs wrote and line feeds stay single.
static std::FILE* open_log(String path) { return path.empty() ? nullptr : os_open_file(temp_c_string(path), "ab"); }

static bool write_text(std::FILE* file, String text) {
    return std::fwrite(text.data, 1, size_t(text.count), file) == size_t(text.count);
}

// Appends the banner to `path`. Returns 0, or the system's error code when the file could not
// be opened or written.
static int append_banner(String path, const char* version) {
    errno = 0;
    std::FILE* file = open_log(path);
    if (!file) return errno ? errno : EIO;
    bool written = write_text(file, tprint("Game version %", version ? version : ""));
    written = write_text(file, tprint("built using compiler version %.\n", compiler_name())) && written;
    written = write_text(file, tprint("WE ARE GAME: %", steam_appid_text ? steam_appid_text : "")) && written;
    written = write_text(file, tprint("\nOS: %\nBuild: %\n", operating_system_name(), uint32_t(0))) && written;
    written = write_text(file, tprint("\nGame save directory: %\n", game_dir)) && written;
    written = write_text(file, "\nRunning on Vellmarch Engine version 0.1\n") && written;
    int error = written ? 0 : (errno ? errno : EIO);
    if (std::fclose(file) != 0 && !error) error = errno ? errno : EIO;
    return error;
}

// Makes `folder` and its missing parents. Returns why it cannot be made, naming the folder that
// fails (a profile folder the player may not write, a file in the way), or nothing.
static String make_folder(String folder) {
    std::error_code error;
    if (std::filesystem::create_directories(os_path(folder.view()), error) || !error) return {};
    std::string_view missing = folder.view();
    for (size_t cut; (cut = missing.find_last_of("/\\")) != 0 && cut != std::string_view::npos;) {
        std::error_code ignored;
        if (std::filesystem::exists(os_path(missing.substr(0, cut)), ignored)) break;
        missing = missing.substr(0, cut);
    }
    return tprint("% cannot be made: %", missing, error.message());
}

// logs/ in the save folder, made when missing; `why` is why it cannot be made, or empty.
static String save_folder_logs(String* why = nullptr) {
    String folder = tprint("%/logs", game_dir);
    String failure = make_folder(folder);
    if (why) *why = failure;
    return folder;
}

// Returns why the banner cannot be appended to `path` in the save folder's logs/, or nothing.
static String append_save_folder_banner(String path, const char* version) {
    // Root run with another user's home: that user's link could lead the log into any of root's files.
    if (Os_Link_Target target = os_follow_links(std::string(path.view())); !target.foreign_link.empty()) {
        return foreign_link_text(target);
    }
    int error = append_banner(path, version);
    return error ? String(std::strerror(error)) : String();
}

// When logs/ of the working folder cannot take the log (an installed game run by a user who may
// not write its folder), the log goes to logs/ in the save folder, and one line says where.
static void log_into_save_folder(String name, const char* version, int error) {
    String refused = tprint("%/%", GetWorkingDirectory(), log_path);
    free_string(&log_path);
    if (game_dir.empty()) {
        print("No log is written: % cannot be written (%) and there is no save folder\n", refused,
              std::strerror(error));
        return;
    }
    String why;
    String path = tprint("%/%.txt", save_folder_logs(&why), name);
    if (why.empty()) why = append_save_folder_banner(path, version);
    if (why.empty()) {
        log_path = copy_string(path.view());
        print("The log cannot be written to % (%): it goes to %\n", refused, std::strerror(error), log_path);
        return;
    }
    print("No log is written: neither % (%) nor % (%) can be written\n", refused, std::strerror(error), path, why);
}

// The folder of log_path; empty without a log.
static std::string_view log_folder() {
    size_t slash = log_path.view().rfind('/');
    return slash == std::string_view::npos ? std::string_view() : log_path.view().substr(0, slash);
}

// Lines held for want of anywhere to write them (a start from Explorer on Windows) go into a file
// in the log's folder; without a log, in the save folder's logs/.
static void release_held_output() {
    if (!log_folder().empty() && os_release_held_output(std::string(log_folder()))) return;
    if (!game_dir.empty()) os_release_held_output(std::string(save_folder_logs().view()));
}

using Log_Time = std::array<int, 5>;  // year, month, day, hour, minute

// The time in a name the game gives its log files (see get_log_filename); none for any other name.
static std::optional<Log_Time> log_name_time(std::string_view name) {
    static constexpr std::string_view BEFORE[] = {"log_created_at_", "_", "_", "_at_time_", "_"};
    if (!name.ends_with(".txt")) return std::nullopt;
    name.remove_suffix(4);
    Log_Time time{};
    for (size_t i = 0; i < time.size(); ++i) {
        if (!name.starts_with(BEFORE[i])) return std::nullopt;
        name.remove_prefix(BEFORE[i].size());
        // Plain digits without a leading zero, as the game writes them.
        if (name.empty() || name[0] < '0' || name[0] > '9') return std::nullopt;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), time[i]);
        size_t digits = size_t(end - name.data());
        if (error != std::errc() || (name[0] == '0' && digits > 1)) return std::nullopt;
        name.remove_prefix(digits);
    }
    if (!name.empty()) return std::nullopt;
    return time;
}

// A file's name when it is plain ASCII, as every name the game gives is; empty otherwise.
static std::string ascii_name(const std::filesystem::path& file) {
    std::filesystem::path file_name = file.filename();
    std::string name;
    for (auto c : file_name.native()) {
        if (c <= 0 || std::make_unsigned_t<decltype(c)>(c) > 127) return {};
        name += char(c);
    }
    return name;
}

// Keeps the newest KEPT_LOG_FILES of the game's log files in the log's folder, this start's
// among them, and removes the others; nothing else in the folder is touched. Newest by the time
// in the name, not by the modification time: the name keeps it through a copy, a restore from a
// backup or a sync to another machine, which give every file a new one.
static void remove_old_logs() {
    std::string_view folder = log_folder();
    std::string own = ascii_name(os_path(log_path.view()));
    std::vector<std::pair<Log_Time, std::filesystem::path>> others;
    std::error_code error;
    for (std::filesystem::directory_iterator file(os_path(folder), error), end; !error && file != end;
         file.increment(error)) {
        std::string name = ascii_name(file->path());
        std::optional<Log_Time> time = log_name_time(name);
        std::error_code ignored;
        if (time && name != own && file->symlink_status(ignored).type() == std::filesystem::file_type::regular) {
            others.emplace_back(*time, file->path());
        }
    }
    if (others.size() < KEPT_LOG_FILES) return;
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = KEPT_LOG_FILES - 1; i < others.size(); ++i) {
        std::error_code ignored;
        std::filesystem::remove(others[i].second, ignored);
    }
}

void create_logs() {
    String name = get_log_filename();
    log_path = sprint("%/%.txt", "logs", name);

    char* version = LoadFileText("version.txt");
    int error = append_banner(log_path, version);
    // Without anything named logs in the working folder nothing is logged and nothing said:
    // that is how a developer turns logging off.
    if (error && FileExists("logs")) log_into_save_folder(name, version, error);
    if (version) UnloadFileText(version);
    if (!log_path.empty()) remove_old_logs();
    if (os_output_held()) release_held_output();
}

void write_log_msg(Array_View<const String> parts) {
    std::FILE* file = open_log(log_path);
    if (!file) return;
    for (String part : parts) write_text(file, part);
    std::fclose(file);
}
