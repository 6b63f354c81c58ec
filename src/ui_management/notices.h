// Short lines near the bottom of the window that tell the player what failed: a save, the save
// file found at start-up, the configuration. The game has no console on Windows, so its standard
// output reaches no one there.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

constexpr int64_t NOTICE_MAX_SHOWN = 4;
constexpr float NOTICE_SHOW_SECONDS = 6.0f;
constexpr float NOTICE_FADE_SECONDS = 1.0f;
// A stalled frame must not eat a notice whole.
constexpr float NOTICE_LONGEST_STEP = 0.1f;

// What failed and why, then the file it concerns (may be empty), shown as "text: path".
struct Notice_Text {
    std::string text;
    std::string path = {};
};

struct Notice {
    std::string text;    // the whole line, the path included
    std::string reason;  // the line before its path
    std::string path;
    float age = 0;       // seconds it has been drawn
    std::string cut;     // the line as it fits `cut_width`
    float cut_width = -1;
};

// Oldest first: the newest is drawn last, lowest.
struct Notice_List {
    std::vector<Notice> items;
};

// Notices posted by other threads; the main thread moves them into its list.
struct Notice_Queue {
    std::mutex mutex;
    std::vector<Notice_Text> texts;
};

extern Notice_List& notices;
extern Notice_Queue& worker_notices;

// Tells the player, from any thread: `text` is what failed and why, `path` the file it concerns
// as the player knows it (see player_path). On the main thread the notice is listed at once;
// another thread's waits in worker_notices for the next frame.
void show_notice(std::string_view text, std::string_view path = {});

// Adds a notice, or restarts the time of one showing the same text; the oldest goes when more
// than NOTICE_MAX_SHOWN would show. Line breaks and other control characters become spaces.
void add_notice(Notice_List* list, const Notice_Text& text);
// Any thread: holds the queue's lock only to copy the text in.
void queue_notice(Notice_Queue* queue, const Notice_Text& text);
// Main thread: never waits; when a worker holds the lock, the notices come next frame.
void take_queued_notices(Notice_Queue* queue, Notice_List* list);
// Runs the notices' time on by `seconds` (at most NOTICE_LONGEST_STEP) and drops those gone.
void advance_notices(Notice_List* list, float seconds);
// 1 while shown, falling to 0 over the fade.
float notice_opacity(const Notice& notice);

using Text_Width = float (*)(std::string_view text);
// The text as it fits `max_width`: whole, or cut at a character boundary and marked "...".
std::string cut_to_width(std::string_view text, float max_width, Text_Width width_of);
// `path` shortened in its middle so that `lead` followed by it fits `max_width`: its start and
// its file name kept around "...". When not even "..." and the file name fit, "..." and as much
// of the path's end as fits; empty when not even "..." fits.
std::string shorten_path(std::string_view lead, std::string_view path, float max_width, Text_Width width_of);
// The notice's line as it fits `max_width`: the path is shortened first, the reason cut only
// when it is too wide alone.
std::string fit_notice(const Notice& notice, float max_width, Text_Width width_of);
// Fits the notice to `max_width` unless it already is. With the environment variable
// QUOL_NOTICE_TRACE naming a file, each line as fitted is appended to it: the tests' view of
// what the band shows.
void fit_notice_once(Notice* notice, float max_width, Text_Width width_of);

#if defined(_WIN32)
constexpr char PLAYER_PATH_SEPARATOR = '\\';
#else
constexpr char PLAYER_PATH_SEPARATOR = '/';
#endif
// A file's path as the player knows it: relative to the profile folder above the game folder
// `game_dir` ("Saved Games/quol/quol.sav"), else as given, with `separator` between its parts.
std::string player_path(std::string_view path, std::string_view game_dir, char separator);

// Takes the workers' notices, draws the list over everything drawn so far in the frame, in
// screen space, then runs its time on by the frame's time. Draws nothing when there is none.
void draw_notices();
