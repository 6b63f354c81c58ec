#include "ui_management/notices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Never destroyed: exit() may begin on another thread (Xlib calls it when the display goes)
// while a frame or a worker still posts.
Notice_List& notices = *new Notice_List;
Notice_Queue& worker_notices = *new Notice_Queue;

namespace {

// Static initialisation runs on the thread that runs the frames.
const std::thread::id main_thread = std::this_thread::get_id();

constexpr std::string_view MARK = "...";
constexpr std::string_view PATH_AFTER = ": ";

std::string one_line(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Offsets where a character starts, after the first one, then the text's end.
std::vector<size_t> character_ends(std::string_view text) {
    std::vector<size_t> ends;
    for (size_t i = 1; i < text.size(); i++) {
        if (starts_character(text[i])) ends.push_back(i);
    }
    if (!text.empty()) ends.push_back(text.size());
    return ends;
}

// The most characters of `text`, counted by `length` of the candidate, for which `fits` holds;
// `fits` grows false with the count.
template <typename Fits>
size_t most_that_fit(size_t count, Fits fits) {
    size_t low = 0, high = count;
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

size_t file_name_start(std::string_view path) {
    size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

void add_notice(Notice_List* list, const Notice_Text& given) {
    std::string reason = one_line(given.text);
    std::string path = one_line(given.path);
    std::string line = path.empty() ? reason : reason + std::string(PATH_AFTER) + path;
    auto same = std::find_if(list->items.begin(), list->items.end(), [&](const Notice& n) { return n.text == line; });
    if (same != list->items.end()) {
        // Shown again as the newest, with its time from the start.
        Notice notice = std::move(*same);
        list->items.erase(same);
        notice.age = 0;
        list->items.push_back(std::move(notice));
        return;
    }
    Notice notice;
    notice.text = std::move(line);
    notice.reason = std::move(reason);
    notice.path = std::move(path);
    list->items.push_back(std::move(notice));
    if (int64_t(list->items.size()) > NOTICE_MAX_SHOWN) list->items.erase(list->items.begin());
}

void queue_notice(Notice_Queue* queue, const Notice_Text& text) {
    std::lock_guard lock(queue->mutex);
    queue->texts.push_back(text);
}

void show_notice(std::string_view text, std::string_view path) {
    Notice_Text notice{std::string(text), std::string(path)};
    if (std::this_thread::get_id() == main_thread) {
        add_notice(&notices, notice);
    } else {
        queue_notice(&worker_notices, notice);
    }
}

void take_queued_notices(Notice_Queue* queue, Notice_List* list) {
    std::vector<Notice_Text> taken;
    {
        std::unique_lock lock(queue->mutex, std::try_to_lock);
        if (!lock.owns_lock()) return;
        taken.swap(queue->texts);
    }
    for (const Notice_Text& text : taken) add_notice(list, text);
}

void advance_notices(Notice_List* list, float seconds) {
    float step = std::clamp(seconds, 0.0f, NOTICE_LONGEST_STEP);
    for (Notice& notice : list->items) notice.age += step;
    std::erase_if(list->items, [](const Notice& n) { return n.age >= NOTICE_SHOW_SECONDS + NOTICE_FADE_SECONDS; });
}

float notice_opacity(const Notice& notice) {
    if (notice.age < NOTICE_SHOW_SECONDS) return 1.0f;
    return std::clamp(1.0f - (notice.age - NOTICE_SHOW_SECONDS) / NOTICE_FADE_SECONDS, 0.0f, 1.0f);
}

std::string cut_to_width(std::string_view text, float max_width, Text_Width width_of) {
    if (width_of(text) <= max_width) return std::string(text);
    // Character boundaries, so a cut never splits a UTF-8 sequence; widths grow with the prefix.
    std::vector<size_t> ends = character_ends(text);
    ends.pop_back();  // the whole text did not fit
    auto with_mark = [&](size_t count) { return std::string(text.substr(0, ends[count - 1])) + std::string(MARK); };
    size_t count = most_that_fit(ends.size(), [&](size_t n) { return width_of(with_mark(n)) <= max_width; });
    return count == 0 ? std::string(MARK) : with_mark(count);
}

std::string shorten_path(std::string_view lead, std::string_view path, float max_width, Text_Width width_of) {
    auto fits = [&](std::string_view candidate) { return width_of(std::string(lead) + std::string(candidate)) <= max_width; };
    if (fits(path)) return std::string(path);
    if (!fits(MARK)) return {};
    std::string_view name = path.substr(file_name_start(path));
    std::string_view separator = name.size() < path.size() ? path.substr(path.size() - name.size() - 1, 1) : "";
    std::string tail = std::string(MARK) + std::string(separator) + std::string(name);
    if (fits(tail)) {
        // As much of the start as fits before the mark, in whole characters.
        std::string_view head = path.substr(0, path.size() - name.size() - separator.size());
        std::vector<size_t> ends = character_ends(head);
        auto with_head = [&](size_t n) { return std::string(head.substr(0, n ? ends[n - 1] : 0)) + tail; };
        return with_head(most_that_fit(ends.size(), [&](size_t n) { return fits(with_head(n)); }));
    }
    // Not even the file name fits whole: its end, where its kind shows, after the mark.
    std::vector<size_t> starts;
    for (size_t i = path.size(); i-- > 1;) {
        if (starts_character(path[i])) starts.push_back(i);
    }
    auto with_end = [&](size_t n) { return std::string(MARK) + std::string(n ? path.substr(starts[n - 1]) : ""); };
    return with_end(most_that_fit(starts.size(), [&](size_t n) { return fits(with_end(n)); }));
}

std::string fit_notice(const Notice& notice, float max_width, Text_Width width_of) {
    if (width_of(notice.text) <= max_width) return notice.text;
    if (!notice.path.empty()) {
        std::string lead = notice.reason + std::string(PATH_AFTER);
        std::string path = shorten_path(lead, notice.path, max_width, width_of);
        if (!path.empty()) return lead + path;
    }
    return cut_to_width(notice.reason, max_width, width_of);
}

void fit_notice_once(Notice* notice, float max_width, Text_Width width_of) {
    if (notice->cut_width == max_width) return;
    notice->cut = fit_notice(*notice, max_width, width_of);
    notice->cut_width = max_width;
    if (const char* trace = std::getenv("QUOL_NOTICE_TRACE"); trace && *trace) {
        if (FILE* file = std::fopen(trace, "ab")) {
            std::fprintf(file, "%s\n", notice->cut.c_str());
            std::fclose(file);
        }
    }
}

std::string player_path(std::string_view path, std::string_view game_dir, char separator) {
    // Only Windows takes both: elsewhere a backslash is a letter of a name.
    auto with_separator = [separator](std::string text) {
        if (separator != '/') std::replace(text.begin(), text.end(), '/', separator);
        return text;
    };
    std::string shown = with_separator(std::string(path));
    std::string folder = with_separator(std::string(game_dir));
    const std::string below_profile = with_separator("/Saved Games/quol");
    if (folder.size() > below_profile.size() && folder.ends_with(below_profile)) {
        std::string profile = folder.substr(0, folder.size() - below_profile.size() + 1);  // with its separator
        if (shown.starts_with(profile)) shown.erase(0, profile.size());
    }
    return shown;
}
