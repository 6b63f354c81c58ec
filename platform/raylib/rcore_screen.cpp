// The picture in the window: a window that fits the display's usable area with its frame, the
// screen-sized picture scaled into it, full screen on Alt+Enter or F11, and the mouse given back
// in the screen's coordinates. A window that fits draws exactly as before.
//
// The picture is drawn straight into the window through the viewport, at the window's own
// resolution: sharp, and cheaper than a picture drawn apart and then stretched.
#include "gl_functions.h"
#include "rl_internal.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

Frame_Size window_frame() {
    Frame_Size frame = {0, 0, 0, 0};
    if (SDL_GetWindowBordersSize(core_window.handle, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        return {0, 0, 0, 0};
    return frame;
}

bool frame_seen(Frame_Size frame) { return frame.top || frame.left || frame.bottom || frame.right; }

bool picture_fills_window() {
    const Picture_Place& p = core_window.picture;
    return p.x == 0 && p.y == 0 && p.width == core_window.render_width && p.height == core_window.render_height;
}

// GL counts rows from the bottom.
void scissor_window_area(int left, int top, int right, int bottom) {
    gl.Scissor(left, core_window.render_height - bottom, right - left, bottom - top);
}

// Drawing reaches the whole picture, and no further.
void scissor_picture() {
    const Picture_Place& p = core_window.picture;
    scissor_window_area(p.x, p.y, p.x + p.width, p.y + p.height);
    if (picture_fills_window()) gl.Disable(GL_SCISSOR_TEST);
    else gl.Enable(GL_SCISSOR_TEST);
}

void apply_picture() {
    core_window.picture = place_picture(core_window.render_width, core_window.render_height, core_window.width,
                                        core_window.height);
    if (!gl_ready()) return;
    canvas_fit(core_window.render_width, core_window.render_height, (core_window.flags & FLAG_MSAA_4X_HINT) != 0);
    const Picture_Place& p = core_window.picture;
    gl.Viewport(p.x, core_window.render_height - p.y - p.height, p.width, p.height);
    scissor_picture();
}

void read_render_size() {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(core_window.handle, &width, &height);
    if (width <= 0 || height <= 0) return;  // minimised on some systems
    core_window.render_width = width;
    core_window.render_height = height;
    apply_picture();
}

// Resizes and centres the window when it and `frame` do not fit the usable area of its display.
// A display that cannot be read leaves the window where it is.
void fit_with_frame(Frame_Size frame) {
    int display = SDL_GetWindowDisplayIndex(core_window.handle);
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0) return;
    Area fitted = fitted_window({bounds.x, bounds.y, bounds.w, bounds.h}, frame, core_window.width,
                                core_window.height);
    int width = 0, height = 0;
    SDL_GetWindowSize(core_window.handle, &width, &height);
    bool whole_size = fitted.width == core_window.width && fitted.height == core_window.height;
    if (whole_size && width == fitted.width && height == fitted.height) return;
    SDL_SetWindowSize(core_window.handle, fitted.width, fitted.height);
    SDL_SetWindowPosition(core_window.handle, fitted.x, fitted.y);
}

void toggle_fullscreen() {
    bool full = !core_window.fullscreen;
    if (SDL_SetWindowFullscreen(core_window.handle, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        TraceLog(LOG_WARNING, "DISPLAY: Failed to switch full screen: %s", SDL_GetError());
        return;
    }
    core_window.fullscreen = full;
    read_render_size();
}

}  // namespace

Area fitted_window(Area usable, Frame_Size frame, int screen_width, int screen_height) {
    int room_width = usable.width - frame.left - frame.right;
    int room_height = usable.height - frame.top - frame.bottom;
    int width = screen_width, height = screen_height;
    if (width > room_width || height > room_height) {
        // Whole steps of the screen's shape keep it exact: 16x9 steps for 1600x900.
        int step = std::gcd(screen_width, screen_height);
        int steps = std::min(room_width / (screen_width / step), room_height / (screen_height / step));
        width = steps * (screen_width / step);
        height = steps * (screen_height / step);
        if (width * 4 < screen_width || height * 4 < screen_height) {
            width = (screen_width + 3) / 4;
            height = (screen_height + 3) / 4;
        }
    }
    return {usable.x + (usable.width - width - frame.left - frame.right) / 2 + frame.left,
            usable.y + (usable.height - height - frame.top - frame.bottom) / 2 + frame.top, width, height};
}

Picture_Place place_picture(int render_width, int render_height, int screen_width, int screen_height) {
    if (render_width == screen_width && render_height == screen_height) return {0, 0, screen_width, screen_height};
    double scale = std::min(double(render_width) / screen_width, double(render_height) / screen_height);
    int width = std::min(render_width, int(std::lround(screen_width * scale)));
    int height = std::min(render_height, int(std::lround(screen_height * scale)));
    return {(render_width - width) / 2, (render_height - height) / 2, width, height};
}

// Windows knows the frame before the window is shown; X11 only once a window manager has framed
// it, which window_changed() then catches.
void fit_window_to_display() {
    Frame_Size frame = window_frame();
    core_window.frame_known = frame_seen(frame);
    fit_with_frame(frame);
    read_render_size();
}

void window_changed() {
    frame_invalidate();  // exposed, resized, moved to full screen: the picture is drawn anew
    if (!core_window.frame_known && !core_window.fullscreen) {
        Frame_Size frame = window_frame();
        if (frame_seen(frame)) {
            core_window.frame_known = true;
            fit_with_frame(frame);
        }
    }
    read_render_size();
}

// The window's pixels that show the screen's x0..x1, y0..y1, two more on each side for edges that
// multisampling and lines spread, and none outside the picture.
void begin_picture_part(float x0, float y0, float x1, float y1) {
    const Picture_Place& p = core_window.picture;
    double scale_x = double(p.width) / core_window.width, scale_y = double(p.height) / core_window.height;
    auto window_pixel = [](double at, int low, int high) {
        return int(std::clamp(at, double(low), double(high)));
    };
    int left = window_pixel(std::floor(p.x + double(x0) * scale_x) - 2, p.x, p.x + p.width);
    int right = window_pixel(std::ceil(p.x + double(x1) * scale_x) + 2, left, p.x + p.width);
    int top = window_pixel(std::floor(p.y + double(y0) * scale_y) - 2, p.y, p.y + p.height);
    int bottom = window_pixel(std::ceil(p.y + double(y1) * scale_y) + 2, top, p.y + p.height);
    scissor_window_area(left, top, right, bottom);
    gl.Enable(GL_SCISSOR_TEST);
}

// Bars around a picture that does not fill the window stay black, whatever the frame clears to.
void begin_picture() {
    if (!gl_ready()) return;
    if (!picture_fills_window()) {
        gl.Disable(GL_SCISSOR_TEST);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    scissor_picture();
}

// SDL gives the mouse in the window's points: its pixels, except where a system scales them.
Vector2 window_to_screen(int x, int y) {
    int points_width = 0, points_height = 0;
    SDL_GetWindowSize(core_window.handle, &points_width, &points_height);
    double pixel_x = x, pixel_y = y;
    if (points_width > 0 && points_width != core_window.render_width)
        pixel_x = x * double(core_window.render_width) / points_width;
    if (points_height > 0 && points_height != core_window.render_height)
        pixel_y = y * double(core_window.render_height) / points_height;
    const Picture_Place& p = core_window.picture;
    if (p.width <= 0 || p.height <= 0) return {float(pixel_x), float(pixel_y)};
    return {float((pixel_x - p.x) * core_window.width / p.width),
            float((pixel_y - p.y) * core_window.height / p.height)};
}

bool toggles_fullscreen(const SDL_KeyboardEvent& key) {
    SDL_Scancode code = key.keysym.scancode;
    bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    return !key.repeat && ((enter && (key.keysym.mod & KMOD_ALT)) || code == SDL_SCANCODE_F11);
}

void ToggleBorderlessWindowed(void) {
    if (core_window.ready) toggle_fullscreen();
}

int GetRenderWidth(void) { return core_window.render_width; }
int GetRenderHeight(void) { return core_window.render_height; }
