// The canvas: the window's picture, drawn into a framebuffer of our own that keeps it from one
// frame to the next, then resolved into the window's back buffer to be shown. What a window's
// back buffer holds after a swap is undefined; the canvas lets a frame redraw only what changed.
// It has the 4x multisampling FLAG_MSAA_4X_HINT asks for, which the window's buffers then lack.
#include "gl_functions.h"
#include "rl_internal.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#ifndef GL_FRAMEBUFFER_FLIP_Y_MESA  // older GL headers, as mingw-w64's
#define GL_FRAMEBUFFER_FLIP_Y_MESA 0x8BBB
#endif

namespace {

using Framebuffer_Parameter = void(APIENTRY*)(GLenum target, GLenum name, GLint value);

struct Canvas {
    unsigned int framebuffer = 0;
    unsigned int colour = 0;  // renderbuffer
    int width = 0, height = 0;
};

Canvas canvas;

void delete_canvas() {
    if (canvas.framebuffer) gl.DeleteFramebuffers(1, &canvas.framebuffer);
    if (canvas.colour) gl.DeleteRenderbuffers(1, &canvas.colour);
    canvas = Canvas{};
}

// Mesa lays a window's rows out from the top and a framebuffer's from the bottom, and rasterises
// each its own way up: an edge may cover other samples in one than in the other. Laid out as a
// window, the canvas draws every pixel as the window would.
void lay_out_as_a_window() {
    if (!SDL_GL_ExtensionSupported("GL_MESA_framebuffer_flip_y")) return;
    auto parameter = reinterpret_cast<Framebuffer_Parameter>(SDL_GL_GetProcAddress("glFramebufferParameteri"));
    if (parameter) parameter(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
}

bool make_canvas(int width, int height, int samples) {
    gl.GenRenderbuffers(1, &canvas.colour);
    gl.BindRenderbuffer(GL_RENDERBUFFER, canvas.colour);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.GenFramebuffers(1, &canvas.framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, canvas.framebuffer);
    lay_out_as_a_window();
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, canvas.colour);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        delete_canvas();
        return false;
    }
    canvas.width = width;
    canvas.height = height;
    return true;
}

}  // namespace

void canvas_fit(int width, int height, bool multisample) {
    if (canvas.framebuffer && canvas.width == width && canvas.height == height) return;
    delete_canvas();
    frame_invalidate();
    // A driver that cannot give 4 samples draws without, silently, as a window would.
    if (!make_canvas(width, height, multisample ? 4 : 0) && (!multisample || !make_canvas(width, height, 0))) {
        TraceLog(LOG_WARNING, "GL: Failed to make a framebuffer of %i x %i: every frame is drawn whole", width,
                 height);
        return;
    }
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

bool canvas_kept() { return canvas.framebuffer != 0; }

void canvas_present() {
    if (!canvas.framebuffer) return;
    gl.Disable(GL_SCISSOR_TEST);  // a copy is cut by the scissor too; each frame sets its own
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, canvas.width, canvas.height, 0, 0, canvas.width, canvas.height, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, canvas.framebuffer);
}

void canvas_release() {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    delete_canvas();
}
