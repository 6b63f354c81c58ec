// The notices drawn: white text on a dark translucent band, centred near the bottom of the
// window, newest lowest.
#include <cmath>
#include <utility>
#include <vector>

#include "modules/Raylib/module.h"
#include "scene_management/scene_manager.h"
#include "ui_management/notices.h"

namespace {

constexpr float NOTICE_FONT_SIZE = 24.0f;
constexpr float NOTICE_TEXT_SPACING = 1.0f;
constexpr int NOTICE_BAND_HEIGHT = 34;
constexpr int NOTICE_PADDING = 12;      // between the band's edge and its text
constexpr int NOTICE_SIDE_MARGIN = 64;  // the band never reaches the window's sides
constexpr int NOTICE_BOTTOM_MARGIN = 16;
constexpr unsigned char NOTICE_BAND_ALPHA = 180;

// The menu's font holds ASCII only, while a notice may name a folder in the player's own letters.
constexpr const char* NOTICE_FONT_FILE = "assets/fonts/Montserrat-Regular.ttf";
// As far as the font file holds them (a codepoint it lacks would cost a warning line at loading);
// any other character draws as '?'.
constexpr std::pair<int, int> NOTICE_LETTERS[] = {
    // printable ASCII, Latin-1, Latin Extended-A
    {0x20, 0x7E}, {0xA0, 0xAC}, {0xAE, 0x17F},
    // Latin Extended-B, and the small schwa of its capital
    {0x180, 0x183}, {0x186, 0x18C}, {0x18E, 0x194}, {0x196, 0x1A1}, {0x1A4, 0x1A6}, {0x1A9, 0x1A9},
    {0x1AC, 0x1B9}, {0x1C0, 0x1F5}, {0x1F8, 0x220}, {0x222, 0x223}, {0x226, 0x233}, {0x237, 0x237},
    {0x23A, 0x23E}, {0x241, 0x24F}, {0x259, 0x259},
    // Cyrillic
    {0x400, 0x45F}, {0x462, 0x463}, {0x46A, 0x46B}, {0x472, 0x475}, {0x48A, 0x4FF},
    // Vietnamese
    {0x1EA0, 0x1EF9},
};

Font notice_font = {};
bool notice_font_tried = false;

// Loaded with the first notice, so that a run with none loads nothing more. Drawn at the size it
// is made in, so every glyph lands whole on the pixels.
const Font& letters_font() {
    if (!notice_font_tried) {
        notice_font_tried = true;
        std::vector<int> codepoints;
        for (auto [first, last] : NOTICE_LETTERS) {
            for (int c = first; c <= last; c++) codepoints.push_back(c);
        }
        notice_font = LoadFontEx(NOTICE_FONT_FILE, int(NOTICE_FONT_SIZE), codepoints.data(), int(codepoints.size()));
    }
    return notice_font.texture.id != 0 ? notice_font : ui_font;
}

float notice_text_width(std::string_view text) {
    return MeasureTextEx(letters_font(), temp_c_string(text), NOTICE_FONT_SIZE, NOTICE_TEXT_SPACING).x;
}

// A notice's time runs only while the player can see it.
bool window_seen() { return !IsWindowHidden() && !IsWindowMinimized(); }

}  // namespace

void draw_notices() {
    take_queued_notices(&worker_notices, &notices);
    if (notices.items.empty()) return;
    int screen_width = GetScreenWidth();
    float max_text_width = float(screen_width - 2 * NOTICE_SIDE_MARGIN - 2 * NOTICE_PADDING);
    int count = int(notices.items.size());
    for (int i = 0; i < count; i++) {
        Notice& notice = notices.items[size_t(i)];
        fit_notice_once(&notice, max_text_width, notice_text_width);
        float opacity = notice_opacity(notice);
        // Whole pixels, so that the band and the glyphs land on the same pixels everywhere.
        int text_width = int(std::ceil(notice_text_width(notice.cut)));
        int band_width = text_width + 2 * NOTICE_PADDING;
        int band_x = (screen_width - band_width) / 2;
        int band_y = GetScreenHeight() - NOTICE_BOTTOM_MARGIN - (count - i) * (NOTICE_BAND_HEIGHT + 4);
        DrawRectangle(band_x, band_y, band_width, NOTICE_BAND_HEIGHT,
                      Color{0, 0, 0, (unsigned char)(std::lround(NOTICE_BAND_ALPHA * opacity))});
        Vector2 position = {float(band_x + NOTICE_PADDING),
                            float(band_y + (NOTICE_BAND_HEIGHT - int(NOTICE_FONT_SIZE)) / 2)};
        DrawTextEx(letters_font(), temp_c_string(notice.cut), position, NOTICE_FONT_SIZE, NOTICE_TEXT_SPACING,
                   Color{255, 255, 255, (unsigned char)(std::lround(255 * opacity))});
    }
    advance_notices(&notices, window_seen() ? GetFrameTime() : 0.0f);
}
