/*
 * Implements the rendering library's C entry points that the game logic calls, against the single
 * global `fake` record, so tests run the game without a window. Input and clock queries return
 * fields that a test sets beforehand. Loads, releases, random draws and some draw calls append to
 * lists in `fake` that a test reads back afterwards. Other draw calls do nothing, while the file
 * text, existence and directory calls use the real file system. Tests call reset_game_state, which
 * also resets `fake`, before each case so that no global carries over from an earlier test.
 */
#include "fake_raylib.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "camera/camera.h"
#include "cheats/cheatcodes.h"
#include "file_management/runtime_config.h"
#include "gc_manager.h"
#include "input/input.h"
#include "player/player.h"
#include "random.h"
#include "time_management/day_night_cycle.h"
#include "ui_management/draw_ui.h"

// Every function below reads or appends to this one record, and assigning a default-constructed
// record clears it.
Fake_Raylib fake;

// The game's own globals that live with start-up and the game scene.
bool debug_mode = true;
bool skip_splash = false;
// Null means no app id text; the startup tests point it at a local array and set it back to null
// in TearDown.
char* steam_appid_text = nullptr;
Font text_font = {};
Font ui_font = {};
Vector2 date_anchor = {1600, 0};
// Zero until a test sets them, and with zero speeds player_move moves nothing; the Movement tests
// use 100 and 1000.
float speed = 0;
float dash_speed = 0;

// A fresh record empties every set and list and restarts texture ids at 1.
void reset_fake_raylib() { fake = Fake_Raylib{}; }

void reset_game_state() {
    reset_fake_raylib();
    debug_mode = true;
    skip_splash = false;
    speed = dash_speed = 0;
    player = Player{};
    player_state = WALK;
    dash_timer = dash_cooldown_timer = 0;
    dash_direction = player_position = previous_player_position = player_velocity = {0, 0};
    left_stick_x = left_stick_y = 0;
    konami_step = 0;
    camera = init_camera();
    // Intensity 5 makes the shake test's GetRandomValue bounds come out as -5 and 5.
    shake_time = 0.5f;
    shake_intensity = 5.0f;
    ingame_minutes = 0;
    ingame_hours = 0;
    days = day_of_month = month_number = 1;
    month_name = {};
    darkness = 0;
    night_time = false;
    rng_state = 0;
    tracked_resources.textures.count = 0;
    tracked_resources.images.count = 0;
}

extern "C" {

// A key counts as down on every call for as long as it stays in the set, not just for one frame.
bool IsKeyDown(int key) { return fake.keys_down.count(key) > 0; }
// A button stays pressed across calls until the test clears the set, which is why the dash tests
// empty it between frames.
bool IsGamepadButtonPressed(int gamepad, int button) { return gamepad == 0 && fake.gamepad_pressed.count(button) > 0; }
float GetGamepadAxisMovement(int gamepad, int axis) { return gamepad == 0 ? fake.axes[axis] : 0.0f; }
int GetMouseX(void) { return fake.mouse_x; }
int GetMouseY(void) { return fake.mouse_y; }
double GetTime(void) { return fake.time; }
float GetFrameTime(void) { return fake.frame_time; }
bool IsWindowHidden(void) { return fake.window_hidden; }
bool IsWindowMinimized(void) { return fake.window_minimized; }
// The screen is fixed at 1600x900, so an unshaken camera offset is the centre, 800 by 450.
int GetScreenWidth(void) { return 1600; }
int GetScreenHeight(void) { return 900; }

// Both bounds are recorded in call order and the smaller one is returned, so results repeat
// exactly; for example GetRandomValue(5, -5) appends 5 and -5 and returns -5.
int GetRandomValue(int min, int max) {
    fake.random_bounds.push_back(min);
    fake.random_bounds.push_back(max);
    return min < max ? min : max;
}

// The 4 bytes malloc'd here are freed by UnloadImage.
Image LoadImage(const char* fileName) {
    fake.loaded_paths.push_back(fileName);
    return Image{std::malloc(4), 1, 1, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}
Image GenImageColor(int width, int height, Color) {
    return Image{std::malloc(size_t(width * height * 4)), width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}
// Releases are logged by width, not id, so two 1-pixel images both log "image 1".
void UnloadImage(Image image) {
    fake.released.push_back("image " + std::to_string(image.width));
    std::free(image.data);
}
// Ids count up from 1 across every texture made here, including the one inside each loaded font.
Texture2D LoadTextureFromImage(Image image) {
    return Texture2D{fake.next_texture_id++, image.width, image.height, 1, image.format};
}
Texture2D LoadTexture(const char* fileName) {
    fake.loaded_paths.push_back(fileName);
    return Texture2D{fake.next_texture_id++, 16, 16, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}
void UnloadTexture(Texture2D texture) { fake.released.push_back("texture " + std::to_string(texture.id)); }

void DrawTexturePro(Texture2D, Rectangle, Rectangle, Vector2, float, Color) {}
// This is the only drawing call that records anything, and the hitbox test reads what it stores.
void DrawRectangleLinesEx(Rectangle rec, float, Color) { fake.hitboxes.push_back(rec); }
Font LoadFontEx(const char* fileName, int fontSize, const int*, int) {
    fake.loaded_paths.push_back(fileName);
    Font font = {};
    font.baseSize = fontSize;
    // An image with null data allocates nothing, but the font still uses up one texture id.
    font.texture = LoadTextureFromImage(Image{nullptr, 1, 1, 1, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA});
    return font;
}
// Every character as wide as half the size.
Vector2 MeasureTextEx(Font, const char* text, float fontSize, float) {
    // The width counts bytes, so "abc" at size 20 measures {30, 20}, and a multi-byte character
    // counts once per byte.
    return Vector2{float(std::strlen(text)) * fontSize / 2, fontSize};
}
void DrawRectangle(int, int, int, int, Color) {}
void DrawTextEx(Font, const char* text, Vector2 position, float fontSize, float spacing, Color) {
    fake.texts.push_back({text, position, fontSize, spacing});
}
// The new alpha is truncated, so an alpha of 0.5 gives 127.
Color Fade(Color color, float alpha) { return Color{color.r, color.g, color.b, (unsigned char)(255.0f * alpha)}; }

// Reads the whole file in 256-byte chunks and returns a malloc'd copy with its terminator, or null
// if the file cannot be opened; the caller frees it with UnloadFileText.
char* LoadFileText(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return nullptr;
    std::string text;
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}
void UnloadFileText(char* text) { std::free(text); }
// The files the log reaches for, on the real file system as the library does.
bool FileExists(const char* fileName) {
    std::error_code error;
    // The error_code overload makes a missing or unreachable path return false instead of
    // throwing.
    return std::filesystem::exists(fileName, error);
}
int MakeDirectory(const char* dirPath) {
    std::error_code error;
    // A failure here is ignored, and the is_directory check below decides the result: 0 if the
    // folder exists now, -1 if, say, a file already sits at that path.
    std::filesystem::create_directories(dirPath, error);
    return std::filesystem::is_directory(dirPath, error) ? 0 : -1;
}
const char* GetWorkingDirectory() {
    // The string is static so the returned pointer stays valid after the call; the next call
    // overwrites it.
    static std::string folder;
    folder = std::filesystem::current_path().string();
    return folder.c_str();
}

// The menus' hit test runs against the real library; the player only builds its hitbox here.
bool CheckCollisionRecs(Rectangle, Rectangle) { return false; }
}
