// State and helpers shared by the source files of the rendering layer. Not part of the raylib
// interface: the game never includes this header.
#pragma once

#include "raylib.h"

#include <cstddef>
#include <cstdint>

// ---- GL state and batch (rlgl.cpp) ----------------------------------------------------------
struct Mat4 {
    float m[16];  // column-major, as GL takes it
};
Mat4 mat4_identity();
Mat4 mat4_multiply(const Mat4& a, const Mat4& b);  // a * b
Mat4 mat4_ortho(float left, float right, float bottom, float top, float near_plane, float far_plane);
Mat4 camera_matrix_2d(Camera2D camera);

struct Batch_Vertex {
    float x, y, z;
    float u, v;
    unsigned char r, g, b, a;
};

bool gl_ready();                                 // a context exists and the batch is set up
bool batch_init(int width, int height);          // after the GL context is current
void batch_shutdown();
void batch_flush();                              // records everything queued in the frame, one draw per run
// Room for four vertices (TL, BL, BR, TR) or two; nullptr when there is no context or when a
// vertex colour of `tint` would change no pixel, so the draw is left out.
Batch_Vertex* batch_quad(unsigned int texture, Color tint);
Batch_Vertex* batch_line(unsigned int texture, Color tint);
void batch_set_modelview(const Mat4& modelview);
void batch_set_shader(unsigned int program, const int* locs);
void batch_set_blend_mode(int mode);
// A uniform's value, set in the frame's order of drawing; `size` bytes, at most 16.
void batch_set_uniform(unsigned int program, int location, int uniform_type, const void* value, std::size_t size);
// Draws the frame unless it equals the one on screen; false when there is nothing new to show.
bool batch_end_frame();
// What changes the picture outside the frame's own steps: the next frame is drawn whatever it holds.
void frame_invalidate();
// Deleted once the frame that may still draw with them is drawn.
void batch_delete_texture(unsigned int id);
void batch_delete_program(unsigned int id);
uint64_t batch_gl_draw_count();                  // GL draw calls the frames asked for since start
int batch_pending_vertices(const Batch_Vertex** vertices);  // queued, not yet drawn
unsigned int default_texture_id();               // 1x1 white
unsigned int default_shader_id();
int* default_shader_locs();
unsigned int default_vertex_shader_object();
void gl_clear(Color color);

// ---- the canvas, the picture kept between frames (rlgl_canvas.cpp) ----------------------------
// (Re)made at the window's size, and bound for drawing; without one, every frame is drawn whole
// straight into the window.
void canvas_fit(int width, int height, bool multisample);
bool canvas_kept();     // the last frame drawn is still there to draw over
void canvas_present();  // into the window's back buffer, to be swapped in
void canvas_release();

// ---- window and frame (rcore_*.cpp) ---------------------------------------------------------
struct SDL_Window;
// Where the screen-sized picture lands in the window, in the window's pixels, top-left origin.
struct Picture_Place {
    int x, y, width, height;
};
struct Core_Window {
    bool ready = false;
    SDL_Window* handle = nullptr;
    void* context = nullptr;  // SDL_GLContext
    int width = 0;            // the screen: the game's own coordinates
    int height = 0;
    int render_width = 0;     // the window's pixels
    int render_height = 0;
    Picture_Place picture = {};
    bool fullscreen = false;
    bool frame_known = false;  // the window was fitted with its frame's true size
    unsigned int flags = 0;
    bool should_close = false;
    int exit_key = KEY_ESCAPE;
    uint64_t timer_base = 0;  // SDL performance counter at init
};
extern Core_Window core_window;
struct Core_Timing {
    double previous;  // GetTime() at the end of the last measured step
    double update;
    double draw;
    double frame;
    double target;    // seconds per frame, 0 = unpaced
};
extern Core_Timing core_timing;
bool window_ready();
void poll_input_events();
void input_init();      // after SDL video and game-controller init
void input_shutdown();

// ---- the picture in the window (rcore_screen.cpp) -------------------------------------------
struct Frame_Size {
    int top, left, bottom, right;
};
struct Area {
    int x, y, width, height;
};
// The window's size for a screen of screen_width x screen_height: unchanged when it fits `usable`
// with its frame, else the largest of the same shape that does, never under a quarter.
Area fitted_window(Area usable, Frame_Size frame, int screen_width, int screen_height);
// The screen's picture scaled to fit render_width x render_height and centred.
Picture_Place place_picture(int render_width, int render_height, int screen_width, int screen_height);
void fit_window_to_display();   // the new window, before it is shown
void window_changed();          // after an SDL window event: frame learnt, size changed
void begin_picture();           // each frame drawn whole, before anything is drawn
// Each frame drawn in part, before anything is drawn: only the window's pixels that show the
// screen's x0..x1, y0..y1 change.
void begin_picture_part(float x0, float y0, float x1, float y1);
Vector2 window_to_screen(int x, int y);
struct SDL_KeyboardEvent;
bool toggles_fullscreen(const SDL_KeyboardEvent& key);  // Alt+Enter or F11

// ---- text (rtext.cpp, default_font.cpp) -----------------------------------------------------
void load_default_font();
void unload_default_font();
// Glyph metrics and bitmaps from TTF/OTF bytes, then the atlas texture (when a context exists).
bool load_font_from_memory(const unsigned char* data, std::size_t size, int font_size,
                           const int* codepoints, int codepoint_count, Font* font);
int glyph_index(Font font, int codepoint);
int next_codepoint(const char* text, int* byte_count);  // UTF-8; invalid bytes give '?'
Image gen_font_atlas(GlyphInfo* glyphs, Rectangle** recs, int glyph_count, int font_size, int padding);

// ---- random (rutils.cpp) --------------------------------------------------------------------
void random_seed(uint64_t seed);  // SplitMix64 into the xoshiro128** state

// ---- files (rfiles.cpp) ---------------------------------------------------------------------
unsigned char* load_file_data(const char* file_name, int* size);  // malloc'd, logs like the library
const char* file_extension(const char* file_name);                // with the dot, or nullptr

// ---- textures (rtextures.cpp) ---------------------------------------------------------------
const char* pixel_format_name(int format);
