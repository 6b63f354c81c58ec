// The subset of the raylib 6.0 interface that quol uses: the same names, value types and
// constants as the library, so that the game builds unchanged against a real raylib 6.0.
#ifndef RAYLIB_H
#define RAYLIB_H

#include <stdarg.h>
#include <stdbool.h>

// These let code check at compile time which interface it builds against, for example with #if
// RAYLIB_VERSION_MAJOR >= 6.
#define RAYLIB_VERSION_MAJOR 6
#define RAYLIB_VERSION_MINOR 0
#define RAYLIB_VERSION_PATCH 0
#define RAYLIB_VERSION "6.0"

#ifndef RLAPI
#define RLAPI
#endif

#ifndef PI
// Each of these macros is guarded, so a definition made before this header wins. The f suffix
// keeps PI and everything built from it in float, so 90.0f * DEG2RAD is not promoted to double.
#define PI 3.14159265358979323846f
#endif
#ifndef DEG2RAD
#define DEG2RAD (PI / 180.0f)
#endif
#ifndef RAD2DEG
#define RAD2DEG (180.0f / PI)
#endif

#if defined(__cplusplus)
// C++ has no compound literals, so there the colour macros expand to brace initialisation,
// Color{...}. C needs the cast form, (Color){...}. Either way, LIGHTGRAY is a Color with r, g and
// b at 200 and a at 255.
#define CLITERAL(type) type
#else
#define CLITERAL(type) (type)
#endif

// The four numbers fill r, g, b and a in Color's field order. Every colour here has a at 255
// except BLANK, whose channels are all zero, so it is fully transparent.
#define LIGHTGRAY  CLITERAL(Color){ 200, 200, 200, 255 }
#define GRAY       CLITERAL(Color){ 130, 130, 130, 255 }
#define DARKGRAY   CLITERAL(Color){ 80, 80, 80, 255 }
#define YELLOW     CLITERAL(Color){ 253, 249, 0, 255 }
#define GOLD       CLITERAL(Color){ 255, 203, 0, 255 }
#define ORANGE     CLITERAL(Color){ 255, 161, 0, 255 }
#define PINK       CLITERAL(Color){ 255, 109, 194, 255 }
#define RED        CLITERAL(Color){ 230, 41, 55, 255 }
#define MAROON     CLITERAL(Color){ 190, 33, 55, 255 }
#define GREEN      CLITERAL(Color){ 0, 228, 48, 255 }
#define LIME       CLITERAL(Color){ 0, 158, 47, 255 }
#define DARKGREEN  CLITERAL(Color){ 0, 117, 44, 255 }
#define SKYBLUE    CLITERAL(Color){ 102, 191, 255, 255 }
#define BLUE       CLITERAL(Color){ 0, 121, 241, 255 }
#define DARKBLUE   CLITERAL(Color){ 0, 82, 172, 255 }
#define PURPLE     CLITERAL(Color){ 200, 122, 255, 255 }
#define VIOLET     CLITERAL(Color){ 135, 60, 190, 255 }
#define DARKPURPLE CLITERAL(Color){ 112, 31, 126, 255 }
#define BEIGE      CLITERAL(Color){ 211, 176, 131, 255 }
#define BROWN      CLITERAL(Color){ 127, 106, 79, 255 }
#define DARKBROWN  CLITERAL(Color){ 76, 63, 47, 255 }
#define WHITE      CLITERAL(Color){ 255, 255, 255, 255 }
#define BLACK      CLITERAL(Color){ 0, 0, 0, 255 }
#define BLANK      CLITERAL(Color){ 0, 0, 0, 0 }
#define MAGENTA    CLITERAL(Color){ 255, 0, 255, 255 }
#define RAYWHITE   CLITERAL(Color){ 245, 245, 245, 255 }

typedef struct Vector2 { float x; float y; } Vector2;
typedef struct Vector3 { float x; float y; float z; } Vector3;
typedef struct Vector4 { float x; float y; float z; float w; } Vector4;
// The fields are declared one row at a time, so memory holds the matrix row by row, while the
// digit in each name counts down the columns. For example, m1 is row 1, column 0, and it is stored
// fifth. Copying the struct's memory as a column-major float[16] therefore yields the transpose.
typedef struct Matrix {
    float m0, m4, m8, m12;
    float m1, m5, m9, m13;
    float m2, m6, m10, m14;
    float m3, m7, m11, m15;
} Matrix;
// Each channel runs from 0 to 255. Arithmetic on the channels is done in int, and storing a larger
// result back wraps it modulo 256, so 300 becomes 44 unless it is clamped first.
typedef struct Color { unsigned char r; unsigned char g; unsigned char b; unsigned char a; } Color;
typedef struct Rectangle { float x; float y; float width; float height; } Rectangle;

typedef struct Image {
    void *data;
    int width;
    int height;
    int mipmaps;
    int format;
} Image;

typedef struct Texture {
    unsigned int id;
    int width;
    int height;
    int mipmaps;
    int format;
} Texture;
// Texture2D is the same type as Texture under another name, so either one can be passed wherever
// the other is asked for.
typedef Texture Texture2D;

typedef struct GlyphInfo {
    int value;
    int offsetX;
    int offsetY;
    int advanceX;
    Image image;
} GlyphInfo;

// recs and glyphs are raw pointers. A copy of a Font shares those arrays with the original, and
// functions that take a Font by value, such as UnloadFont, see the same arrays.
typedef struct Font {
    int baseSize;
    int glyphCount;
    int glyphPadding;
    Texture2D texture;
    Rectangle *recs;
    GlyphInfo *glyphs;
} Font;

// BeginMode2D and GetWorldToScreen2D both build their matrix from these four fields through
// camera_matrix_2d. A point drawn under a camera therefore lands where GetWorldToScreen2D reports
// for that camera.
typedef struct Camera2D {
    Vector2 offset;
    Vector2 target;
    float rotation;
    float zoom;
} Camera2D;

// BeginShaderMode hands id and locs to the batch unchanged. locs is indexed by ShaderLocationIndex
// values.
typedef struct Shader {
    unsigned int id;
    int *locs;
} Shader;

// Each value is one distinct bit, even though the list is not in numeric order. Flags are combined
// with | for SetConfigFlags; for example, FLAG_VSYNC_HINT | FLAG_WINDOW_RESIZABLE is 0x44.
typedef enum {
    FLAG_VSYNC_HINT         = 0x00000040,
    FLAG_FULLSCREEN_MODE    = 0x00000002,
    FLAG_WINDOW_RESIZABLE   = 0x00000004,
    FLAG_WINDOW_UNDECORATED = 0x00000008,
    FLAG_WINDOW_HIDDEN      = 0x00000080,
    FLAG_WINDOW_MINIMIZED   = 0x00000200,
    FLAG_WINDOW_MAXIMIZED   = 0x00000400,
    FLAG_WINDOW_UNFOCUSED   = 0x00000800,
    FLAG_WINDOW_TOPMOST     = 0x00001000,
    FLAG_WINDOW_ALWAYS_RUN  = 0x00000100,
    FLAG_WINDOW_TRANSPARENT = 0x00000010,
    FLAG_WINDOW_HIGHDPI     = 0x00002000,
    FLAG_MSAA_4X_HINT       = 0x00000020,
    FLAG_INTERLACED_HINT    = 0x00010000
} ConfigFlags;

// The values rise with severity, from LOG_ALL at 0 to LOG_NONE at 7, so a threshold compares as a
// plain number. LOG_NONE lies above every message level, and LOG_ALL below every one.
typedef enum {
    LOG_ALL = 0,
    LOG_TRACE,
    LOG_DEBUG,
    LOG_INFO,
    LOG_WARNING,
    LOG_ERROR,
    LOG_FATAL,
    LOG_NONE
} TraceLogLevel;

// A printable key has the code of its uppercase ASCII character, so KEY_A is 65, the code of 'A',
// and KEY_SPACE is 32. Every value is written out, so the order of the list does not matter.
typedef enum {
    KEY_NULL            = 0,
    KEY_APOSTROPHE      = 39,
    KEY_COMMA           = 44,
    KEY_MINUS           = 45,
    KEY_PERIOD          = 46,
    KEY_SLASH           = 47,
    KEY_ZERO            = 48,
    KEY_ONE             = 49,
    KEY_TWO             = 50,
    KEY_THREE           = 51,
    KEY_FOUR            = 52,
    KEY_FIVE            = 53,
    KEY_SIX             = 54,
    KEY_SEVEN           = 55,
    KEY_EIGHT           = 56,
    KEY_NINE            = 57,
    KEY_SEMICOLON       = 59,
    KEY_EQUAL           = 61,
    KEY_A               = 65,
    KEY_B               = 66,
    KEY_C               = 67,
    KEY_D               = 68,
    KEY_E               = 69,
    KEY_F               = 70,
    KEY_G               = 71,
    KEY_H               = 72,
    KEY_I               = 73,
    KEY_J               = 74,
    KEY_K               = 75,
    KEY_L               = 76,
    KEY_M               = 77,
    KEY_N               = 78,
    KEY_O               = 79,
    KEY_P               = 80,
    KEY_Q               = 81,
    KEY_R               = 82,
    KEY_S               = 83,
    KEY_T               = 84,
    KEY_U               = 85,
    KEY_V               = 86,
    KEY_W               = 87,
    KEY_X               = 88,
    KEY_Y               = 89,
    KEY_Z               = 90,
    KEY_LEFT_BRACKET    = 91,
    KEY_BACKSLASH       = 92,
    KEY_RIGHT_BRACKET   = 93,
    KEY_GRAVE           = 96,
    KEY_SPACE           = 32,
    // Keys that have no character start at 256, above every byte value, so they never equal a
    // printable key's code.
    KEY_ESCAPE          = 256,
    KEY_ENTER           = 257,
    KEY_TAB             = 258,
    KEY_BACKSPACE       = 259,
    KEY_INSERT          = 260,
    KEY_DELETE          = 261,
    KEY_RIGHT           = 262,
    KEY_LEFT            = 263,
    KEY_DOWN            = 264,
    KEY_UP              = 265,
    KEY_PAGE_UP         = 266,
    KEY_PAGE_DOWN       = 267,
    KEY_HOME            = 268,
    KEY_END             = 269,
    KEY_CAPS_LOCK       = 280,
    KEY_SCROLL_LOCK     = 281,
    KEY_NUM_LOCK        = 282,
    KEY_PRINT_SCREEN    = 283,
    KEY_PAUSE           = 284,
    KEY_F1              = 290,
    KEY_F2              = 291,
    KEY_F3              = 292,
    KEY_F4              = 293,
    KEY_F5              = 294,
    KEY_F6              = 295,
    KEY_F7              = 296,
    KEY_F8              = 297,
    KEY_F9              = 298,
    KEY_F10             = 299,
    KEY_F11             = 300,
    KEY_F12             = 301,
    KEY_LEFT_SHIFT      = 340,
    KEY_LEFT_CONTROL    = 341,
    KEY_LEFT_ALT        = 342,
    KEY_LEFT_SUPER      = 343,
    KEY_RIGHT_SHIFT     = 344,
    KEY_RIGHT_CONTROL   = 345,
    KEY_RIGHT_ALT       = 346,
    KEY_RIGHT_SUPER     = 347,
    KEY_KB_MENU         = 348
} KeyboardKey;

// These are the button numbers passed to IsMouseButtonPressed, from 0 to 6.
typedef enum {
    MOUSE_BUTTON_LEFT    = 0,
    MOUSE_BUTTON_RIGHT   = 1,
    MOUSE_BUTTON_MIDDLE  = 2,
    MOUSE_BUTTON_SIDE    = 3,
    MOUSE_BUTTON_EXTRA   = 4,
    MOUSE_BUTTON_FORWARD = 5,
    MOUSE_BUTTON_BACK    = 6
} MouseButton;

// Only UNKNOWN is given a value, 0, and the rest count up by one: LEFT_FACE_UP is 1 and
// RIGHT_THUMB is 17. Inserting or moving a line therefore changes every value after it.
typedef enum {
    GAMEPAD_BUTTON_UNKNOWN = 0,
    GAMEPAD_BUTTON_LEFT_FACE_UP,
    GAMEPAD_BUTTON_LEFT_FACE_RIGHT,
    GAMEPAD_BUTTON_LEFT_FACE_DOWN,
    GAMEPAD_BUTTON_LEFT_FACE_LEFT,
    GAMEPAD_BUTTON_RIGHT_FACE_UP,
    GAMEPAD_BUTTON_RIGHT_FACE_RIGHT,
    GAMEPAD_BUTTON_RIGHT_FACE_DOWN,
    GAMEPAD_BUTTON_RIGHT_FACE_LEFT,
    GAMEPAD_BUTTON_LEFT_TRIGGER_1,
    GAMEPAD_BUTTON_LEFT_TRIGGER_2,
    GAMEPAD_BUTTON_RIGHT_TRIGGER_1,
    GAMEPAD_BUTTON_RIGHT_TRIGGER_2,
    GAMEPAD_BUTTON_MIDDLE_LEFT,
    GAMEPAD_BUTTON_MIDDLE,
    GAMEPAD_BUTTON_MIDDLE_RIGHT,
    GAMEPAD_BUTTON_LEFT_THUMB,
    GAMEPAD_BUTTON_RIGHT_THUMB
} GamepadButton;

// These are the axis numbers passed to GetGamepadAxisMovement, from 0 to 5.
typedef enum {
    GAMEPAD_AXIS_LEFT_X        = 0,
    GAMEPAD_AXIS_LEFT_Y        = 1,
    GAMEPAD_AXIS_RIGHT_X       = 2,
    GAMEPAD_AXIS_RIGHT_Y       = 3,
    GAMEPAD_AXIS_LEFT_TRIGGER  = 4,
    GAMEPAD_AXIS_RIGHT_TRIGGER = 5
} GamepadAxis;

// These are numbered from 0 by position, so MATRIX_MVP is 6 and MAP_BRDF is 25, which makes 26
// slots in all. Reordering the list changes which slot of Shader.locs each name reaches.
typedef enum {
    SHADER_LOC_VERTEX_POSITION = 0,
    SHADER_LOC_VERTEX_TEXCOORD01,
    SHADER_LOC_VERTEX_TEXCOORD02,
    SHADER_LOC_VERTEX_NORMAL,
    SHADER_LOC_VERTEX_TANGENT,
    SHADER_LOC_VERTEX_COLOR,
    SHADER_LOC_MATRIX_MVP,
    SHADER_LOC_MATRIX_VIEW,
    SHADER_LOC_MATRIX_PROJECTION,
    SHADER_LOC_MATRIX_MODEL,
    SHADER_LOC_MATRIX_NORMAL,
    SHADER_LOC_VECTOR_VIEW,
    SHADER_LOC_COLOR_DIFFUSE,
    SHADER_LOC_COLOR_SPECULAR,
    SHADER_LOC_COLOR_AMBIENT,
    SHADER_LOC_MAP_ALBEDO,
    SHADER_LOC_MAP_METALNESS,
    SHADER_LOC_MAP_NORMAL,
    SHADER_LOC_MAP_ROUGHNESS,
    SHADER_LOC_MAP_OCCLUSION,
    SHADER_LOC_MAP_EMISSION,
    SHADER_LOC_MAP_HEIGHT,
    SHADER_LOC_MAP_CUBEMAP,
    SHADER_LOC_MAP_IRRADIANCE,
    SHADER_LOC_MAP_PREFILTER,
    SHADER_LOC_MAP_BRDF
} ShaderLocationIndex;

// These are macros rather than members. Each names an existing slot, so SHADER_LOC_MAP_DIFFUSE and
// SHADER_LOC_MAP_ALBEDO reach the same entry, number 15.
#define SHADER_LOC_MAP_DIFFUSE      SHADER_LOC_MAP_ALBEDO
#define SHADER_LOC_MAP_SPECULAR     SHADER_LOC_MAP_METALNESS

// This is the uniformType argument of SetShaderValue, counting from FLOAT at 0 to SAMPLER2D at 8.
// The value pointer passed with it must point at data of the kind it names.
typedef enum {
    SHADER_UNIFORM_FLOAT = 0,
    SHADER_UNIFORM_VEC2,
    SHADER_UNIFORM_VEC3,
    SHADER_UNIFORM_VEC4,
    SHADER_UNIFORM_INT,
    SHADER_UNIFORM_IVEC2,
    SHADER_UNIFORM_IVEC3,
    SHADER_UNIFORM_IVEC4,
    SHADER_UNIFORM_SAMPLER2D
} ShaderUniformDataType;

// Numbering starts at 1, so a format of 0 in an Image or a Texture matches no format.
// UNCOMPRESSED_R8G8B8A8 is 7.
typedef enum {
    PIXELFORMAT_UNCOMPRESSED_GRAYSCALE = 1,
    PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA,
    PIXELFORMAT_UNCOMPRESSED_R5G6B5,
    PIXELFORMAT_UNCOMPRESSED_R8G8B8,
    PIXELFORMAT_UNCOMPRESSED_R5G5B5A1,
    PIXELFORMAT_UNCOMPRESSED_R4G4B4A4,
    PIXELFORMAT_UNCOMPRESSED_R8G8B8A8,
    PIXELFORMAT_UNCOMPRESSED_R32,
    PIXELFORMAT_UNCOMPRESSED_R32G32B32,
    PIXELFORMAT_UNCOMPRESSED_R32G32B32A32,
    PIXELFORMAT_UNCOMPRESSED_R16,
    PIXELFORMAT_UNCOMPRESSED_R16G16B16,
    PIXELFORMAT_UNCOMPRESSED_R16G16B16A16
} PixelFormat;

// These are the filter numbers passed to SetTextureFilter, from POINT at 0 to ANISOTROPIC_16X at
// 5.
typedef enum {
    TEXTURE_FILTER_POINT = 0,
    TEXTURE_FILTER_BILINEAR,
    TEXTURE_FILTER_TRILINEAR,
    TEXTURE_FILTER_ANISOTROPIC_4X,
    TEXTURE_FILTER_ANISOTROPIC_8X,
    TEXTURE_FILTER_ANISOTROPIC_16X
} TextureFilter;

// BeginBlendMode takes one of these. EndBlendMode always returns to BLEND_ALPHA, not to the mode
// that was in use before, so blend modes do not nest.
typedef enum {
    BLEND_ALPHA = 0,
    BLEND_ADDITIVE,
    BLEND_MULTIPLIED,
    BLEND_ADD_COLORS,
    BLEND_SUBTRACT_COLORS,
    BLEND_ALPHA_PREMULTIPLY,
    BLEND_CUSTOM,
    BLEND_CUSTOM_SEPARATE
} BlendMode;

// Logging: a callback takes every trace line at or above the threshold in place of the output
typedef void (*TraceLogCallback)(int logLevel, const char *text, va_list args);

#if defined(__cplusplus)
extern "C" {
#endif

// Window and timing
RLAPI void InitWindow(int width, int height, const char *title);
RLAPI void CloseWindow(void);
RLAPI bool WindowShouldClose(void);
RLAPI bool IsWindowReady(void);
RLAPI bool IsWindowHidden(void);
RLAPI bool IsWindowMinimized(void);
RLAPI void SetWindowIcon(Image image);
RLAPI int GetScreenWidth(void);
RLAPI int GetScreenHeight(void);
RLAPI int GetRenderWidth(void);
RLAPI int GetRenderHeight(void);
RLAPI void ToggleBorderlessWindowed(void);
RLAPI void SetConfigFlags(unsigned int flags);
// A value below 1 sets no target, and EndDrawing then never waits. A value of 60 sets a target of
// about 16.667 ms per frame.
RLAPI void SetTargetFPS(int fps);
// Returns the last whole frame in seconds, as EndDrawing measured it: the update time, plus the
// drawing time, plus any wait. With a 1/60 s target, a frame that took 10 ms waits about 6.7 ms
// and reports about 16.7 ms.
RLAPI float GetFrameTime(void);
// Returns the seconds counted from the window's timer base, or 0 while that base is unset.
RLAPI double GetTime(void);
// Keeps a moving average of 30 samples, each one a frame time divided by 30, and takes a new
// sample at most every 0.5/30 s. With steady 1/60 s frames, the result is 1800 after one sample
// and 60 once all 30 slots are filled. It returns 0 while the frame time is 0.
RLAPI int GetFPS(void);
RLAPI void SetTraceLogLevel(int logLevel);
RLAPI void TraceLog(int logLevel, const char *text, ...);
RLAPI void SetTraceLogCallback(TraceLogCallback callback);

// Drawing
RLAPI void ClearBackground(Color color);
// Measures the update time from the previous EndDrawing up to this call, and resets the modelview
// to identity, so a camera left set is not carried into the new frame.
RLAPI void BeginDrawing(void);
// Swaps buffers only when the batch reports a new frame and the window is ready. It then waits out
// the rest of the target time and polls input last, so input state changes between this call and
// the next BeginDrawing.
RLAPI void EndDrawing(void);
// Replaces the modelview with the camera's matrix rather than combining it with the current one,
// so a second call replaces the first instead of nesting. EndMode2D goes back to identity.
RLAPI void BeginMode2D(Camera2D camera);
RLAPI void EndMode2D(void);
RLAPI void BeginShaderMode(Shader shader);
// This restores the default shader, not the one active before BeginShaderMode.
RLAPI void EndShaderMode(void);
RLAPI void BeginBlendMode(int mode);
RLAPI void EndBlendMode(void);
// Applies only the x and y rows of the camera matrix, including its translation; z plays no part.
RLAPI Vector2 GetWorldToScreen2D(Vector2 position, Camera2D camera);

// Shaders
RLAPI Shader LoadShader(const char *vsFileName, const char *fsFileName);
RLAPI int GetShaderLocation(Shader shader, const char *uniformName);
RLAPI void SetShaderValue(Shader shader, int locIndex, const void *value, int uniformType);
RLAPI void UnloadShader(Shader shader);

// Input
RLAPI bool IsKeyPressed(int key);
RLAPI bool IsKeyDown(int key);
RLAPI void SetExitKey(int key);
RLAPI bool IsGamepadAvailable(int gamepad);
RLAPI bool IsGamepadButtonPressed(int gamepad, int button);
RLAPI float GetGamepadAxisMovement(int gamepad, int axis);
RLAPI bool IsMouseButtonPressed(int button);
RLAPI Vector2 GetMousePosition(void);
RLAPI int GetMouseX(void);
RLAPI int GetMouseY(void);

// Images and textures
RLAPI Image LoadImage(const char *fileName);
RLAPI void UnloadImage(Image image);
RLAPI Image GenImageColor(int width, int height, Color color);
RLAPI void ImageFormat(Image *image, int newFormat);
RLAPI Texture2D LoadTexture(const char *fileName);
RLAPI Texture2D LoadTextureFromImage(Image image);
RLAPI void UnloadTexture(Texture2D texture);
RLAPI void SetTextureFilter(Texture2D texture, int filter);
RLAPI void DrawTexture(Texture2D texture, int posX, int posY, Color tint);
RLAPI void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation, Color tint);

// Text
RLAPI Font GetFontDefault(void);
RLAPI Font LoadFont(const char *fileName);
RLAPI Font LoadFontEx(const char *fileName, int fontSize, const int *codepoints, int codepointCount);
RLAPI void UnloadFont(Font font);
RLAPI Vector2 MeasureTextEx(Font font, const char *text, float fontSize, float spacing);
RLAPI void DrawTextEx(Font font, const char *text, Vector2 position, float fontSize, float spacing, Color tint);
RLAPI const char *TextFormat(const char *text, ...);

// Shapes
RLAPI void DrawRectangle(int posX, int posY, int width, int height, Color color);
RLAPI void DrawRectangleLinesEx(Rectangle rec, float lineThick, Color color);
RLAPI void DrawLine(int startPosX, int startPosY, int endPosX, int endPosY, Color color);
RLAPI bool CheckCollisionRecs(Rectangle rec1, Rectangle rec2);
RLAPI bool CheckCollisionLines(Vector2 startPos1, Vector2 endPos1, Vector2 startPos2, Vector2 endPos2, Vector2 *collisionPoint);

// Colours and misc
RLAPI Color Fade(Color color, float alpha);
RLAPI int GetRandomValue(int min, int max);

// Files
RLAPI bool FileExists(const char *fileName);
RLAPI bool DirectoryExists(const char *dirPath);
RLAPI int MakeDirectory(const char *dirPath);
RLAPI const char *GetWorkingDirectory(void);      // static text, replaced by the next call
RLAPI const char *GetApplicationDirectory(void);  // static text, ends with the separator
RLAPI bool ChangeDirectory(const char *dirPath);
RLAPI char *LoadFileText(const char *fileName);
RLAPI void UnloadFileText(char *text);
RLAPI bool SaveFileText(const char *fileName, const char *text);
RLAPI unsigned int *ComputeSHA256(unsigned char *data, int dataSize);  // not reentrant: static result

// Audio
RLAPI void InitAudioDevice(void);
RLAPI void CloseAudioDevice(void);
RLAPI bool IsAudioDeviceReady(void);

#if defined(__cplusplus)
}
#endif

#endif // RAYLIB_H
