// The render batch: vertices of quads and lines collect in one buffer and are flushed as one GL
// draw per run of equal texture and primitive kind. Shader, blend mode and matrix changes flush
// first, like the library's rlgl. A flush records its draws in the frame, and the frame is drawn
// at its end, unless it equals the frame on screen, and then only where it differs from it:
// filling pixels is most of a frame's cost when the drawing is done in software.
#include "gl_functions.h"
#include "rl_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The index buffer holds six indices for each of these quads, so one step draws at most this many
// quads. Lines take two vertices each, so up to 16384 lines fit in the same vertex room.
constexpr int max_quads = 8192;
constexpr int max_vertices = max_quads * 4;
// When every run slot is taken, reserve flushes before it opens another run. A batch therefore
// never holds more runs than this.
constexpr int max_draw_calls = 256;

enum Primitive { PRIMITIVE_QUADS, PRIMITIVE_LINES };

// One run of primitives that share a kind and a texture. In the batch, first_vertex counts from
// the batch's first vertex. Once flushed, it counts from the step's first vertex, because
// draw_step uploads each step's vertices to the start of the GL buffer.
struct Draw_Call {
    Primitive primitive;
    unsigned int texture;
    int first_vertex;
    int vertex_count;
    // The defaulted equality lets whole vectors of runs be compared in same_frame and
    // changed_area.
    bool operator==(const Draw_Call&) const = default;
};

enum Step_Kind { STEP_CLEAR, STEP_DRAW, STEP_UNIFORM };

// One step of a frame, in the order the game asked for it.
struct Frame_Step {
    // Only the fields a kind uses are set; the rest keep their defaults. This lets two steps of
    // the same kind and content compare equal member for member.
    Step_Kind kind = STEP_DRAW;
    int blend_mode = BLEND_ALPHA;
    unsigned int program = 0;
    int mvp_location = -1, colour_location = -1, texture_location = -1;
    std::array<float, 16> modelview{};
    int first_call = 0, call_count = 0;      // draw: into Frame_Record::calls
    int first_vertex = 0, vertex_count = 0;  // draw: into Frame_Record::vertices
    int location = -1, uniform_type = 0;     // uniform
    std::array<unsigned char, 16> value{};   // uniform: its value; clear: the colour
    bool operator==(const Frame_Step&) const = default;
};

// A frame's steps, runs and vertices, each in its own flat array. batch_end_frame stamps epoch
// from the batch just before it compares the frame with the one on screen.
struct Frame_Record {
    std::vector<Frame_Step> steps;
    std::vector<Draw_Call> calls;  // first_vertex counts from the step's first vertex
    std::vector<Batch_Vertex> vertices;
    uint64_t epoch = 0;
};

// The vertices are compared byte for byte. Two positions equal as floats but differing in bits,
// such as 0.0 and -0.0, count as a change, and the frame is drawn.
bool same_frame(const Frame_Record& a, const Frame_Record& b) {
    return a.epoch == b.epoch && a.steps == b.steps && a.calls == b.calls && a.vertices.size() == b.vertices.size() &&
           std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Batch_Vertex)) == 0;
}

// The batch is always used through the single global `batch`. vertices is sized once to
// max_vertices in create_buffers, and vertex_count marks how much of it is queued.
struct Batch {
    bool ready = false;
    unsigned int vertex_array = 0;
    unsigned int vertex_buffer = 0;
    unsigned int index_buffer = 0;
    std::vector<Batch_Vertex> vertices;
    int vertex_count = 0;
    Draw_Call calls[max_draw_calls];
    int call_count = 0;

    // This is set in batch_init from the window's width and height. draw_step multiplies it by
    // each step's modelview to build the mvp.
    Mat4 projection;
    Mat4 modelview;
    unsigned int program = 0;
    const int* locs = nullptr;
    int blend_mode = BLEND_ALPHA;
    // blend_mode is the mode for draws the game queues next. applied_blend_mode is the one GL has
    // now, so draw_step calls GL only when a step needs a different mode.
    int applied_blend_mode = BLEND_ALPHA;
    // Non-empty runs are counted as they are flushed. A frame skipped as equal to the one on
    // screen still adds its runs here.
    uint64_t gl_draws = 0;  // GL draw calls the frames asked for so far, for tests and benchmarks

    // batch_end_frame swaps these two and then empties frame. Each array's capacity is therefore
    // reused from one frame to the frame after next.
    Frame_Record frame;  // being recorded
    Frame_Record shown;  // on screen
    // Changes no frame record shows (a texture loaded, a window resized) make the next frame differ.
    uint64_t epoch = 1;
    std::vector<unsigned int> doomed_textures, doomed_programs;  // deleted once the frame is drawn

    unsigned int white_texture = 0;
    unsigned int default_vertex_shader = 0;
    unsigned int default_fragment_shader = 0;
    unsigned int default_program = 0;
    int default_locs[32];
};

// batch_shutdown resets this to Batch{}. That makes ready false again and returns epoch to 1.
Batch batch;

// The attribute names are bound in load_default_shader to locations 0, 1 and 3. These are the same
// locations create_buffers gives to position, texcoord and colour.
const char* default_vertex_source =
    "#version 330\n"
    "in vec3 vertexPosition;\n"
    "in vec2 vertexTexCoord;\n"
    "in vec4 vertexColor;\n"
    "out vec2 fragTexCoord;\n"
    "out vec4 fragColor;\n"
    "uniform mat4 mvp;\n"
    "void main()\n"
    "{\n"
    "    fragTexCoord = vertexTexCoord;\n"
    "    fragColor = vertexColor;\n"
    "    gl_Position = mvp*vec4(vertexPosition, 1.0);\n"
    "}\n";

// draw_step always sets colDiffuse to white, so the output is the texel times the vertex colour.
// With the 1x1 white texture, it is the vertex colour alone.
const char* default_fragment_source =
    "#version 330\n"
    "in vec2 fragTexCoord;\n"
    "in vec4 fragColor;\n"
    "out vec4 finalColor;\n"
    "uniform sampler2D texture0;\n"
    "uniform vec4 colDiffuse;\n"
    "void main()\n"
    "{\n"
    "    vec4 texelColor = texture(texture0, fragTexCoord);\n"
    "    finalColor = texelColor*colDiffuse*fragColor;\n"
    "}\n";

// Returns the shader object, or 0 after logging and deleting the object when compilation fails.
// The caller uses 0 as the failure signal.
unsigned int compile_default_stage(unsigned int kind, const char* source) {
    unsigned int id = gl.CreateShader(kind);
    gl.ShaderSource(id, 1, &source, nullptr);
    gl.CompileShader(id);
    int ok = 0;
    gl.GetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        TraceLog(LOG_WARNING, "SHADER: [ID %i] Failed to compile default shader code", id);
        gl.DeleteShader(id);
        return 0;
    }
    return id;
}

// Returns false if either stage fails to compile or the program fails to link. batch_init then
// stops before making buffers, and ready stays false.
bool load_default_shader() {
    batch.default_vertex_shader = compile_default_stage(GL_VERTEX_SHADER, default_vertex_source);
    batch.default_fragment_shader = compile_default_stage(GL_FRAGMENT_SHADER, default_fragment_source);
    if (!batch.default_vertex_shader || !batch.default_fragment_shader) return false;

    unsigned int program = gl.CreateProgram();
    gl.AttachShader(program, batch.default_vertex_shader);
    gl.AttachShader(program, batch.default_fragment_shader);
    // The binding must happen before LinkProgram to take effect. It makes the program read the
    // attribute slots that the vertex array set up in create_buffers. Location 2 is left unused.
    gl.BindAttribLocation(program, 0, "vertexPosition");
    gl.BindAttribLocation(program, 1, "vertexTexCoord");
    gl.BindAttribLocation(program, 3, "vertexColor");
    gl.LinkProgram(program);
    int ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        TraceLog(LOG_WARNING, "SHADER: [ID %i] Failed to link default shader program", program);
        gl.DeleteProgram(program);
        return false;
    }
    batch.default_program = program;
    // Every slot starts at -1, so any location the shader lacks stays -1. draw_step then skips
    // that uniform.
    for (int& loc : batch.default_locs) loc = -1;
    batch.default_locs[SHADER_LOC_VERTEX_POSITION] = gl.GetAttribLocation(program, "vertexPosition");
    batch.default_locs[SHADER_LOC_VERTEX_TEXCOORD01] = gl.GetAttribLocation(program, "vertexTexCoord");
    batch.default_locs[SHADER_LOC_VERTEX_COLOR] = gl.GetAttribLocation(program, "vertexColor");
    batch.default_locs[SHADER_LOC_MATRIX_MVP] = gl.GetUniformLocation(program, "mvp");
    batch.default_locs[SHADER_LOC_COLOR_DIFFUSE] = gl.GetUniformLocation(program, "colDiffuse");
    batch.default_locs[SHADER_LOC_MAP_DIFFUSE] = gl.GetUniformLocation(program, "texture0");
    TraceLog(LOG_INFO, "SHADER: [ID %i] Vertex shader compiled successfully", batch.default_vertex_shader);
    TraceLog(LOG_INFO, "SHADER: [ID %i] Fragment shader compiled successfully", batch.default_fragment_shader);
    TraceLog(LOG_INFO, "SHADER: [ID %i] Program shader loaded successfully", program);
    TraceLog(LOG_INFO, "SHADER: [ID %i] Default shader loaded successfully", program);
    return true;
}

// The 1x1 white texel lets untextured shapes use the same textured shader and batch as everything
// else, so they take their colour from the vertices.
void load_white_texture() {
    const unsigned char white[4] = {255, 255, 255, 255};
    // This GL state outlasts the call, so later texture uploads from this context also read rows
    // packed byte-tight.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.GenTextures(1, &batch.white_texture);
    gl.BindTexture(GL_TEXTURE_2D, batch.white_texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    // The library logs the 1x1 texture's own load before naming it the default one.
    TraceLog(LOG_INFO, "TEXTURE: [ID %i] Texture loaded successfully (1x1 | R8G8B8A8 | 1 mipmaps)", batch.white_texture);
    TraceLog(LOG_INFO, "TEXTURE: [ID %i] Default texture loaded successfully", batch.white_texture);
}

// Only the vertex buffer changes per draw, through BufferSubData in draw_step. The quad indices
// are written once here and stay the same.
void create_buffers() {
    batch.vertices.assign(max_vertices, Batch_Vertex{});
    std::vector<unsigned int> indices(static_cast<std::size_t>(max_quads) * 6);
    for (unsigned int q = 0; q < static_cast<unsigned int>(max_quads); ++q) {
        // TL, BL, BR, TR: two counter-clockwise triangles
        unsigned int* i = &indices[q * 6];
        // Quad q uses vertices 4q to 4q+3. For example, q = 2 gives indices 8, 9, 10 and 8, 10,
        // 11.
        unsigned int v = q * 4;
        i[0] = v; i[1] = v + 1; i[2] = v + 2;
        i[3] = v; i[4] = v + 2; i[5] = v + 3;
    }
    gl.GenVertexArrays(1, &batch.vertex_array);
    gl.BindVertexArray(batch.vertex_array);
    gl.GenBuffers(1, &batch.vertex_buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, batch.vertex_buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(max_vertices * sizeof(Batch_Vertex)), nullptr,
                  GL_DYNAMIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Batch_Vertex));
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Batch_Vertex, x)));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Batch_Vertex, u)));
    gl.EnableVertexAttribArray(1);
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    gl.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Batch_Vertex, r)));
    gl.EnableVertexAttribArray(3);
    gl.GenBuffers(1, &batch.index_buffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.index_buffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned int)),
                  indices.data(), GL_STATIC_DRAW);
    TraceLog(LOG_INFO, "RLGL: Render batch vertex buffers loaded successfully in RAM (CPU)");
    TraceLog(LOG_INFO, "RLGL: Render batch vertex buffers loaded successfully in VRAM (GPU)");
}

// The equation is reset to add on every call, so a previous subtract mode does not carry over.
// BLEND_ALPHA and any mode not listed take the default case.
void apply_blend_mode(int mode) {
    gl.BlendEquation(GL_FUNC_ADD);
    switch (mode) {
        case BLEND_ADDITIVE: gl.BlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case BLEND_MULTIPLIED: gl.BlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
        case BLEND_ADD_COLORS: gl.BlendFunc(GL_ONE, GL_ONE); break;
        case BLEND_SUBTRACT_COLORS:
            gl.BlendFunc(GL_ONE, GL_ONE);
            gl.BlendEquation(GL_FUNC_SUBTRACT);
            break;
        case BLEND_ALPHA_PREMULTIPLY: gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        default: gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

// Under BLEND_ALPHA the default shader's colour of alpha 0 blends as source * 0 + destination * 1
// in every channel, alpha included, and 8-bit texels are finite: not one pixel would change.
bool changes_no_pixel(Color tint) {
    // The check needs the default program and its locations, because that is the only shader whose
    // use of vertex alpha is known here.
    return tint.a == 0 && batch.blend_mode == BLEND_ALPHA && batch.program == batch.default_program &&
           batch.locs == batch.default_locs;
}

// Room for `count` more vertices of the given kind and texture; flushes when full.
Batch_Vertex* reserve(Primitive primitive, unsigned int texture, Color tint, int count) {
    if (!batch.ready || changes_no_pixel(tint)) return nullptr;
    // For example, with 32766 vertices queued, a quad needs 32770 slots, which is more than 32768.
    // The batch flushes, and the quad starts at slot 0. After this flush, call_count is 0, so a
    // new run is opened below.
    if (batch.vertex_count + count > max_vertices) batch_flush();
    Draw_Call* last = batch.call_count ? &batch.calls[batch.call_count - 1] : nullptr;
    if (!last || last->primitive != primitive || last->texture != texture) {
        if (batch.call_count == max_draw_calls) batch_flush();
        // A new run starts whenever the primitive kind or the texture changes. Interleaving two
        // textures therefore spends one run per switch.
        batch.calls[batch.call_count++] = {primitive, texture, batch.vertex_count, 0};
        last = &batch.calls[batch.call_count - 1];
    }
    Batch_Vertex* slot = &batch.vertices[static_cast<std::size_t>(batch.vertex_count)];
    batch.vertex_count += count;
    last->vertex_count += count;
    return slot;
}

// The 16-byte value is read as floats or ints depending on the type. Int, sampler and every type
// not listed go through Uniform1iv. The program is left bound, and the next draw_step binds its
// own.
void set_uniform(const Frame_Step& step) {
    gl.UseProgram(step.program);
    const auto* f = reinterpret_cast<const float*>(step.value.data());
    const auto* i = reinterpret_cast<const int*>(step.value.data());
    switch (step.uniform_type) {
        case SHADER_UNIFORM_FLOAT: gl.Uniform1fv(step.location, 1, f); break;
        case SHADER_UNIFORM_VEC2: gl.Uniform2fv(step.location, 1, f); break;
        case SHADER_UNIFORM_VEC3: gl.Uniform3fv(step.location, 1, f); break;
        case SHADER_UNIFORM_VEC4: gl.Uniform4fv(step.location, 1, f); break;
        case SHADER_UNIFORM_IVEC2: gl.Uniform2iv(step.location, 1, i); break;
        case SHADER_UNIFORM_IVEC3: gl.Uniform3iv(step.location, 1, i); break;
        case SHADER_UNIFORM_IVEC4: gl.Uniform4iv(step.location, 1, i); break;
        default: gl.Uniform1iv(step.location, 1, i); break;  // int and sampler
    }
}

// The step's vertices are uploaded to offset 0 of the buffer. Each run's first_vertex then serves
// directly as a DrawArrays start or as the base vertex added to the fixed quad indices.
void draw_step(const Frame_Record& frame, const Frame_Step& step) {
    // A program that failed to compile draws nothing, as in the library.
    if (step.program == 0) return;
    if (step.blend_mode != batch.applied_blend_mode) {
        apply_blend_mode(step.blend_mode);
        batch.applied_blend_mode = step.blend_mode;
    }
    gl.BindVertexArray(batch.vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, batch.vertex_buffer);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(step.vertex_count * sizeof(Batch_Vertex)),
                     &frame.vertices[static_cast<std::size_t>(step.first_vertex)]);
    gl.UseProgram(step.program);
    Mat4 modelview;
    std::memcpy(modelview.m, step.modelview.data(), sizeof modelview.m);
    // The mvp is rebuilt from the step's own modelview. A later camera change therefore cannot
    // alter steps that were already recorded.
    Mat4 mvp = mat4_multiply(batch.projection, modelview);
    if (step.mvp_location != -1) gl.UniformMatrix4fv(step.mvp_location, 1, GL_FALSE, mvp.m);
    // The diffuse colour is forced to white, so any tint reaches the pixels only through the
    // vertex colours.
    if (step.colour_location != -1) gl.Uniform4f(step.colour_location, 1.0f, 1.0f, 1.0f, 1.0f);
    if (step.texture_location != -1) gl.Uniform1i(step.texture_location, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    for (int i = step.first_call; i < step.first_call + step.call_count; ++i) {
        const Draw_Call& call = frame.calls[static_cast<std::size_t>(i)];
        gl.BindTexture(GL_TEXTURE_2D, call.texture);
        if (call.primitive == PRIMITIVE_LINES) {
            gl.DrawArrays(GL_LINES, call.first_vertex, call.vertex_count);
        } else {
            // For example, a run of 12 vertices starting at 8 draws 3 quads: 18 indices from the
            // start of the index buffer, offset by base vertex 8, reach vertices 8 to 19.
            gl.DrawElementsBaseVertex(GL_TRIANGLES, call.vertex_count / 4 * 6, GL_UNSIGNED_INT, nullptr,
                                      call.first_vertex);
        }
    }
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

// Where on the screen two frames may differ, in the screen's coordinates.
struct Screen_Box {
    // The box starts inverted, so the first corner sets all four edges. A box never widened keeps
    // x0 greater than x1.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
};

// Widens `box` by a primitive's corners as the step places them; false for a corner not finite.
bool widen(Screen_Box& box, const Frame_Step& step, const Batch_Vertex* corners, int count) {
    // Only the modelview is applied, not the projection. The box is therefore in the screen's
    // coordinates, which are the same ones the batch's projection is built from.
    const float* m = step.modelview.data();
    for (int i = 0; i < count; ++i) {
        const Batch_Vertex& v = corners[i];
        // This is row 0 of the column-major matrix. Rows 0 and 1 give the screen's x and y, and z
        // and w are not needed.
        float x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
        float y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
    return true;
}

// The area outside which `frame` draws every pixel as `shown` did: the two differ only in the
// vertices of some primitives, and a pixel no such primitive covers, old or new, meets the same
// clear and the same primitives in the same order. None when they differ in anything else.
std::optional<Screen_Box> changed_area(const Frame_Record& frame, const Frame_Record& shown) {
    // Equal steps and runs put every primitive at the same vertex index in both frames. That is
    // what makes comparing vertices index by index below meaningful.
    if (frame.epoch != shown.epoch || frame.steps != shown.steps || frame.calls != shown.calls) return std::nullopt;
    Screen_Box box;
    for (const Frame_Step& step : frame.steps) {
        if (step.kind != STEP_DRAW) continue;
        for (int c = step.first_call; c < step.first_call + step.call_count; ++c) {
            const Draw_Call& call = frame.calls[static_cast<std::size_t>(c)];
            int corners = call.primitive == PRIMITIVE_LINES ? 2 : 4;
            int first = step.first_vertex + call.first_vertex;
            // The loop steps one primitive at a time. For example, a lines run with first = 10 and
            // vertex_count = 8 checks v = 10, 12, 14 and 16.
            for (int v = first; v + corners <= first + call.vertex_count; v += corners) {
                const Batch_Vertex* now = &frame.vertices[static_cast<std::size_t>(v)];
                const Batch_Vertex* before = &shown.vertices[static_cast<std::size_t>(v)];
                if (std::memcmp(now, before, corners * sizeof(Batch_Vertex)) == 0) continue;
                // The box takes both the old and the new corners. Pixels the primitive covered
                // before must be repainted, and pixels it covers now must be drawn.
                if (!widen(box, step, now, corners) || !widen(box, step, before, corners)) return std::nullopt;
            }
        }
    }
    return box;
}

// A clear of part of the picture, as an unblended quad over the whole screen that the scissor
// cuts: under software rendering a draw's samples may pass a scissor's edge that a clear's stop
// at, and a sample drawn again but not cleared would blend twice.
void clear_by_drawing(Color colour) {
    // The quad is a one-step frame of its own. Its corners are already in screen coordinates, so
    // the step uses the identity modelview and the default shader.
    Frame_Record quad;
    quad.calls = {{PRIMITIVE_QUADS, batch.white_texture, 0, 4}};
    auto w = static_cast<float>(core_window.width), h = static_cast<float>(core_window.height);
    for (Vector2 corner : {Vector2{0, 0}, Vector2{0, h}, Vector2{w, h}, Vector2{w, 0}})
        quad.vertices.push_back({corner.x, corner.y, 0, 0, 0, colour.r, colour.g, colour.b, colour.a});
    Frame_Step step;
    step.program = batch.default_program;
    step.mvp_location = batch.default_locs[SHADER_LOC_MATRIX_MVP];
    step.colour_location = batch.default_locs[SHADER_LOC_COLOR_DIFFUSE];
    step.texture_location = batch.default_locs[SHADER_LOC_MAP_DIFFUSE];
    std::memcpy(step.modelview.data(), mat4_identity().m, sizeof(float) * 16);
    step.call_count = 1;
    step.vertex_count = 4;
    // With blending off, the quad's colour replaces each pixel outright, alpha included, as
    // glClear would. Blending is turned back on afterwards, and the blend function GL holds is
    // left as it was.
    gl.Disable(GL_BLEND);
    draw_step(quad, step);
    gl.Enable(GL_BLEND);
}

// A frame drawn in part draws over the last one, which only the canvas keeps.
void draw_frame(const Frame_Record& frame, std::optional<Screen_Box> part) {
    // The whole frame's steps run in both cases. With a part, only the pixels that the setup in
    // begin_picture_part leaves open change.
    if (part) begin_picture_part(part->x0, part->y0, part->x1, part->y1);
    else begin_picture();
    for (const Frame_Step& step : frame.steps) {
        if (step.kind == STEP_CLEAR && part) {
            clear_by_drawing({step.value[0], step.value[1], step.value[2], step.value[3]});
        } else if (step.kind == STEP_CLEAR) {
            gl.ClearColor(step.value[0] / 255.0f, step.value[1] / 255.0f, step.value[2] / 255.0f, step.value[3] / 255.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
        } else if (step.kind == STEP_UNIFORM) {
            set_uniform(step);
        } else {
            draw_step(frame, step);
        }
    }
}

}  // namespace

Mat4 mat4_identity() {
    Mat4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// The result at (row, col) is the sum over k of a(row, k) times b(k, col). Index col*4+row follows
// the column-major layout.
Mat4 mat4_multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    return r;
}

// batch_init passes bottom = height and top = 0, which flips y. With height 600, m5 = -2/600 and
// m13 = 1, so y = 0 maps to clip +1 and y = 600 maps to -1.
Mat4 mat4_ortho(float left, float right, float bottom, float top, float near_plane, float far_plane) {
    Mat4 r{};
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (far_plane - near_plane);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(far_plane + near_plane) / (far_plane - near_plane);
    r.m[15] = 1.0f;
    return r;
}

// screen = offset + zoom * R(rotation) * (world - target), R turning clockwise on screen.
Mat4 camera_matrix_2d(Camera2D camera) {
    float radians = camera.rotation * DEG2RAD;
    float c = cosf(radians);
    float s = sinf(radians);
    float z = camera.zoom;
    Mat4 r = mat4_identity();
    r.m[0] = z * c;
    r.m[1] = z * s;
    r.m[4] = -z * s;
    r.m[5] = z * c;
    // The translation is offset - M*target. For example, with zoom 2, no rotation, target (100,
    // 50) and offset (400, 300), m12 = 200, so the world point (100, 100) lands at x = 2*100 + 200
    // = 400.
    r.m[12] = camera.offset.x - (r.m[0] * camera.target.x + r.m[4] * camera.target.y);
    r.m[13] = camera.offset.y - (r.m[1] * camera.target.x + r.m[5] * camera.target.y);
    return r;
}

bool gl_ready() { return batch.ready; }

// If the default shader fails, this returns false before any buffers exist. ready stays false, and
// every batch entry point then does nothing.
bool batch_init(int width, int height) {
    load_white_texture();
    if (!load_default_shader()) return false;
    create_buffers();

    gl.Enable(GL_BLEND);
    apply_blend_mode(BLEND_ALPHA);
    // Quads listed TL, BL, BR, TR come out counter-clockwise after the y flip, so they face front.
    // Corners that a mirroring modelview turns clockwise are culled. Lines are not affected.
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CCW);
    gl.Disable(GL_DEPTH_TEST);
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    TraceLog(LOG_INFO, "RLGL: Default OpenGL state initialized successfully");

    // Top-left origin, y down; z = 0 sits in the middle of the depth range.
    batch.projection = mat4_ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
    batch.modelview = mat4_identity();
    batch.program = batch.default_program;
    batch.locs = batch.default_locs;
    batch.blend_mode = BLEND_ALPHA;
    batch.applied_blend_mode = BLEND_ALPHA;
    batch.vertex_count = 0;
    batch.call_count = 0;
    batch.ready = true;
    return true;
}

// Pending deletions are carried out first, then the batch's own GL objects. The log lines read the
// ids before the reset to Batch{} clears them.
void batch_shutdown() {
    if (!batch.ready) return;
    for (unsigned int id : batch.doomed_textures) gl.DeleteTextures(1, &id);
    for (unsigned int id : batch.doomed_programs) gl.DeleteProgram(id);
    gl.BindVertexArray(0);
    gl.DeleteBuffers(1, &batch.vertex_buffer);
    gl.DeleteBuffers(1, &batch.index_buffer);
    gl.DeleteVertexArrays(1, &batch.vertex_array);
    gl.DeleteProgram(batch.default_program);
    gl.DeleteShader(batch.default_vertex_shader);
    gl.DeleteShader(batch.default_fragment_shader);
    gl.DeleteTextures(1, &batch.white_texture);
    canvas_release();
    TraceLog(LOG_INFO, "SHADER: [ID %i] Default shader unloaded successfully", batch.default_program);
    TraceLog(LOG_INFO, "TEXTURE: [ID %i] Default texture unloaded successfully", batch.white_texture);
    batch = Batch{};
}

// Records what is queued as one draw step, capturing the blend mode, shader and modelview as they
// are now. No GL call happens here; the frame is drawn in batch_end_frame. This is why every
// setter of that state flushes before changing it.
void batch_flush() {
    if (!batch.ready || batch.vertex_count == 0) return;
    Frame_Record& frame = batch.frame;
    Frame_Step step;
    step.kind = STEP_DRAW;
    step.blend_mode = batch.blend_mode;
    step.program = batch.program;
    step.mvp_location = batch.locs[SHADER_LOC_MATRIX_MVP];
    step.colour_location = batch.locs[SHADER_LOC_COLOR_DIFFUSE];
    step.texture_location = batch.locs[SHADER_LOC_MAP_DIFFUSE];
    std::memcpy(step.modelview.data(), batch.modelview.m, sizeof batch.modelview.m);
    step.first_call = static_cast<int>(frame.calls.size());
    step.first_vertex = static_cast<int>(frame.vertices.size());
    step.vertex_count = batch.vertex_count;
    for (int i = 0; i < batch.call_count; ++i) {
        // Runs left empty are dropped, so they neither reach the frame nor count as GL draws.
        if (batch.calls[i].vertex_count == 0) continue;
        frame.calls.push_back(batch.calls[i]);
        ++batch.gl_draws;
    }
    step.call_count = static_cast<int>(frame.calls.size()) - step.first_call;
    frame.vertices.insert(frame.vertices.end(), batch.vertices.begin(), batch.vertices.begin() + batch.vertex_count);
    frame.steps.push_back(step);
    batch.vertex_count = 0;
    batch.call_count = 0;
}

Batch_Vertex* batch_quad(unsigned int texture, Color tint) { return reserve(PRIMITIVE_QUADS, texture, tint, 4); }
Batch_Vertex* batch_line(unsigned int texture, Color tint) { return reserve(PRIMITIVE_LINES, texture, tint, 2); }

// This always flushes, even when the matrix is unchanged. The flush does nothing when no vertices
// are queued or the batch is not ready.
void batch_set_modelview(const Mat4& modelview) {
    batch_flush();
    batch.modelview = modelview;
}

void batch_set_shader(unsigned int program, const int* locs) {
    if (!batch.ready) return;
    if (program == batch.program && locs == batch.locs) return;
    batch_flush();
    batch.program = program;
    // A null locs falls back to the default shader's locations.
    batch.locs = locs ? locs : batch.default_locs;
}

void batch_set_blend_mode(int mode) {
    if (!batch.ready || mode == batch.blend_mode) return;
    batch_flush();
    batch.blend_mode = mode;
}

// The step is recorded without flushing, so vertices still queued are drawn after the uniform is
// set. Bytes past `size` stay zero, which keeps equal uniforms comparing equal.
void batch_set_uniform(unsigned int program, int location, int uniform_type, const void* value, std::size_t size) {
    if (!batch.ready) return;
    Frame_Step step;
    step.kind = STEP_UNIFORM;
    step.program = program;
    step.location = location;
    step.uniform_type = uniform_type;
    std::memcpy(step.value.data(), value, std::min(size, step.value.size()));
    batch.frame.steps.push_back(step);
}

// batch_end_frame stamps the new epoch on the frame. Its record then differs from the shown one,
// even when every step matches.
void frame_invalidate() { ++batch.epoch; }

void batch_delete_texture(unsigned int id) {
    frame_invalidate();
    // The frame record holds only ids, not texture contents, so the epoch bump forces the next
    // frame to be drawn. The deletion happens now only when no step has been recorded this frame.
    // Otherwise it waits until batch_end_frame has drawn the frame.
    if (batch.frame.steps.empty()) gl.DeleteTextures(1, &id);
    else batch.doomed_textures.push_back(id);
}

void batch_delete_program(unsigned int id) {
    frame_invalidate();
    if (batch.frame.steps.empty()) gl.DeleteProgram(id);
    else batch.doomed_programs.push_back(id);
}

// Returns false when the batch is not ready or the frame is byte-equal to the one on screen. In
// that case nothing is drawn and nothing is presented.
bool batch_end_frame() {
    if (!batch.ready) return false;
    batch_flush();
    batch.frame.epoch = batch.epoch;
    bool drawn = !same_frame(batch.frame, batch.shown);
    if (drawn) {
        // The frame is drawn in part only when the canvas still holds the last frame and
        // changed_area finds a box. Otherwise it is drawn whole.
        draw_frame(batch.frame, canvas_kept() ? changed_area(batch.frame, batch.shown) : std::nullopt);
        canvas_present();
    }
    // Deferred deletions run whether or not the frame was drawn, because no later frame can still
    // use ids that were deleted during this one.
    for (unsigned int id : batch.doomed_textures) gl.DeleteTextures(1, &id);
    for (unsigned int id : batch.doomed_programs) gl.DeleteProgram(id);
    batch.doomed_textures.clear();
    batch.doomed_programs.clear();
    // The recorded frame becomes the shown one even when it was skipped, since then the two were
    // equal anyway.
    std::swap(batch.frame, batch.shown);
    batch.frame.steps.clear();
    batch.frame.calls.clear();
    batch.frame.vertices.clear();
    return drawn;
}

uint64_t batch_gl_draw_count() { return batch.gl_draws; }

// The pointer is into the batch's own array. Its first vertex_count entries stay valid until the
// next flush reuses them.
int batch_pending_vertices(const Batch_Vertex** vertices) {
    *vertices = batch.vertices.data();
    return batch.vertex_count;
}

unsigned int default_texture_id() { return batch.white_texture; }
unsigned int default_shader_id() { return batch.default_program; }
int* default_shader_locs() { return batch.default_locs; }
unsigned int default_vertex_shader_object() { return batch.default_vertex_shader; }

// Recorded without flushing: what is queued is drawn after it, over the cleared screen.
void gl_clear(Color color) {
    if (!batch.ready) return;
    Frame_Step step;
    step.kind = STEP_CLEAR;
    // The colour fills value's first four bytes, and the rest stay zero. Clears of the same colour
    // therefore compare equal between frames.
    step.value = {color.r, color.g, color.b, color.a};
    batch.frame.steps.push_back(step);
}
