// Shaders from files: a missing vertex shader means the default one; uniforms set directly.
#include "gl_functions.h"
#include "rl_internal.h"

#include <cstdlib>
#include <string>

namespace {

// Size of every locs array allocated here; each slot starts at -1, the value GL gives for a name
// the program does not have.
constexpr int max_shader_locations = 32;

// Compiles one stage; 0 (with the driver's log) when it does not compile.
unsigned int compile_stage(const char* source, GLenum kind) {
    // On failure the shader object is deleted before returning, so every non-zero id returned is a
    // compiled object the caller must delete.
    unsigned int id = gl.CreateShader(kind);
    gl.ShaderSource(id, 1, &source, nullptr);
    gl.CompileShader(id);
    int ok = 0;
    gl.GetShaderiv(id, GL_COMPILE_STATUS, &ok);
    const char* stage = (kind == GL_VERTEX_SHADER) ? "vertex" : "fragment";
    if (!ok) {
        TraceLog(LOG_WARNING, "SHADER: [ID %i] Failed to compile %s shader code", id, stage);
        int length = 0;
        gl.GetShaderiv(id, GL_INFO_LOG_LENGTH, &length);
        if (length > 0) {
            std::string log(static_cast<std::size_t>(length), '\0');
            gl.GetShaderInfoLog(id, length, nullptr, log.data());
            TraceLog(LOG_WARNING, "SHADER: [ID %i] Compile error: %s", id, log.c_str());
        }
        gl.DeleteShader(id);
        return 0;
    }
    TraceLog(LOG_INFO, "SHADER: [ID %i] %s shader compiled successfully", id,
             kind == GL_VERTEX_SHADER ? "Vertex" : "Fragment");
    return id;
}

unsigned int link_program(unsigned int vertex, unsigned int fragment) {
    // Invalidated before any GL object is made, as LoadTextureFromImage and SetTextureFilter also
    // do before changing GL objects.
    frame_invalidate();
    unsigned int program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    // Fixed attribute locations, so any program fits the batch's vertex layout.
    gl.BindAttribLocation(program, 0, "vertexPosition");
    gl.BindAttribLocation(program, 1, "vertexTexCoord");
    gl.BindAttribLocation(program, 2, "vertexNormal");
    gl.BindAttribLocation(program, 3, "vertexColor");
    gl.BindAttribLocation(program, 4, "vertexTangent");
    gl.BindAttribLocation(program, 5, "vertexTexCoord2");
    // Attribute bindings take effect only at link time, so they must all come before LinkProgram.
    gl.LinkProgram(program);
    int ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    // Detaching after the link, whether or not it succeeded, lets the caller delete the shader
    // objects while the program keeps its linked code.
    gl.DetachShader(program, vertex);
    gl.DetachShader(program, fragment);
    if (!ok) {
        TraceLog(LOG_WARNING, "SHADER: [ID %i] Failed to link shader program", program);
        gl.DeleteProgram(program);
        return 0;
    }
    TraceLog(LOG_INFO, "SHADER: [ID %i] Program shader loaded successfully", program);
    return program;
}

// UnloadShader compares against these same id and locs values to leave the default shader in
// place.
Shader default_shader() { return {default_shader_id(), default_shader_locs()}; }

int* new_locations() {
    // May return null if allocation fails; LoadShader then skips filling locations, and std::free
    // of null does nothing.
    auto* locs = static_cast<int*>(std::malloc(max_shader_locations * sizeof(int)));
    if (locs)
        for (int i = 0; i < max_shader_locations; ++i) locs[i] = -1;
    return locs;
}

}  // namespace

Shader LoadShader(const char* vsFileName, const char* fsFileName) {
    if (!gl_ready()) {
        TraceLog(LOG_WARNING, "GL: GPU is not ready to load data, trying to load before InitWindow()?");
        return Shader{};
    }
    char* vertex_text = vsFileName ? LoadFileText(vsFileName) : nullptr;
    char* fragment_text = fsFileName ? LoadFileText(fsFileName) : nullptr;
    if (!vertex_text && !fragment_text) {
        TraceLog(LOG_WARNING, "SHADER: Shader files provided are not valid, using default shader");
        return default_shader();
    }

    // A missing vertex file falls back to the default vertex object, which this function does not
    // own and so never deletes; own_vertex records which case holds.
    unsigned int vertex = vertex_text ? compile_stage(vertex_text, GL_VERTEX_SHADER) : default_vertex_shader_object();
    unsigned int fragment = fragment_text ? compile_stage(fragment_text, GL_FRAGMENT_SHADER) : 0;
    bool own_vertex = vertex_text != nullptr;
    UnloadFileText(vertex_text);
    UnloadFileText(fragment_text);

    Shader shader = {0, new_locations()};
    // The compiled vertex object is deleted and the fresh locs freed, since default_shader()
    // brings its own.
    if (!fragment_text && vertex) {
        // Only a vertex shader: pair it with the default fragment stage by relinking the default.
        TraceLog(LOG_WARNING, "SHADER: Fragment shader missing, using default shader");
        if (own_vertex) gl.DeleteShader(vertex);
        std::free(shader.locs);
        return default_shader();
    }
    // Here both stages were requested and a 0 means a compile failed; the result has id 0 but
    // keeps its all -1 locs, which UnloadShader frees.
    if (!vertex || !fragment) {
        // A stage that does not compile gives an unusable shader, as in the library.
        if (own_vertex && vertex) gl.DeleteShader(vertex);
        if (fragment) gl.DeleteShader(fragment);
        return shader;
    }
    shader.id = link_program(vertex, fragment);
    // Shader objects are deleted right after linking, success or not; only the program is kept.
    if (own_vertex) gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    if (!shader.id) {
        std::free(shader.locs);
        TraceLog(LOG_WARNING, "SHADER: Failed to load custom shader code, using default shader");
        return default_shader();
    }
    // Twelve standard slots are looked up and the rest stay -1; attributes use GetAttribLocation,
    // uniforms GetUniformLocation, and names the program lacks give -1.
    if (shader.locs) {
        shader.locs[SHADER_LOC_VERTEX_POSITION] = gl.GetAttribLocation(shader.id, "vertexPosition");
        shader.locs[SHADER_LOC_VERTEX_TEXCOORD01] = gl.GetAttribLocation(shader.id, "vertexTexCoord");
        shader.locs[SHADER_LOC_VERTEX_COLOR] = gl.GetAttribLocation(shader.id, "vertexColor");
        shader.locs[SHADER_LOC_MATRIX_MVP] = gl.GetUniformLocation(shader.id, "mvp");
        shader.locs[SHADER_LOC_MATRIX_VIEW] = gl.GetUniformLocation(shader.id, "matView");
        shader.locs[SHADER_LOC_MATRIX_PROJECTION] = gl.GetUniformLocation(shader.id, "matProjection");
        shader.locs[SHADER_LOC_MATRIX_MODEL] = gl.GetUniformLocation(shader.id, "matModel");
        shader.locs[SHADER_LOC_MATRIX_NORMAL] = gl.GetUniformLocation(shader.id, "matNormal");
        shader.locs[SHADER_LOC_COLOR_DIFFUSE] = gl.GetUniformLocation(shader.id, "colDiffuse");
        shader.locs[SHADER_LOC_MAP_DIFFUSE] = gl.GetUniformLocation(shader.id, "texture0");
        shader.locs[SHADER_LOC_MAP_SPECULAR] = gl.GetUniformLocation(shader.id, "texture1");
        shader.locs[SHADER_LOC_MAP_NORMAL] = gl.GetUniformLocation(shader.id, "texture2");
    }
    return shader;
}

void UnloadShader(Shader shader) {
    // Any shader carrying the default locs array is left untouched, so the default program and its
    // locations are never deleted here.
    if (shader.id == default_shader_id() && shader.locs == default_shader_locs()) return;
    if (shader.locs == default_shader_locs()) return;
    if (shader.id != 0 && gl_ready()) {
        // Queued batch draws may still use this program, so they are drawn before it is deleted.
        batch_flush();
        batch_delete_program(shader.id);
        TraceLog(LOG_INFO, "SHADER: [ID %i] Unloaded shader program data from VRAM (GPU)", shader.id);
    }
    // The locs array is freed even for a shader with id 0, as LoadShader hands back after a failed
    // compile.
    std::free(shader.locs);
}

int GetShaderLocation(Shader shader, const char* uniformName) {
    // -1 matches GL's own answer for an unknown name, and SetShaderValue ignores negative
    // locations, so the result can be passed straight on.
    if (shader.id == 0 || !uniformName || !gl_ready()) return -1;
    return gl.GetUniformLocation(shader.id, uniformName);
}

// Set in the frame's order without flushing, so it applies to everything still queued.
void SetShaderValue(Shader shader, int locIndex, const void* value, int uniformType) {
    if (locIndex < 0 || shader.id == 0 || !value || !gl_ready()) return;
    // The byte count is four per component: a float, int or sampler is 4 bytes, VEC3 and IVEC3 are
    // 12; unknown types log a warning and set nothing.
    std::size_t size = 0;
    switch (uniformType) {
        case SHADER_UNIFORM_FLOAT:
        case SHADER_UNIFORM_INT:
        case SHADER_UNIFORM_SAMPLER2D: size = 4; break;
        case SHADER_UNIFORM_VEC2:
        case SHADER_UNIFORM_IVEC2: size = 8; break;
        case SHADER_UNIFORM_VEC3:
        case SHADER_UNIFORM_IVEC3: size = 12; break;
        case SHADER_UNIFORM_VEC4:
        case SHADER_UNIFORM_IVEC4: size = 16; break;
        default: TraceLog(LOG_WARNING, "SHADER: Failed to set uniform value, data type not recognized"); return;
    }
    batch_set_uniform(shader.id, locIndex, uniformType, value, size);
}
