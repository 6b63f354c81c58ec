// The layer with a real GL context, on SDL's offscreen video driver (no X display needed):
// fonts and textures on the GPU, shaders, batching, frame pacing and the gamepad through
// SDL's virtual joystick.
#include "raylib.h"
#include "rl_internal.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include "portable_test_support.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each test opens a 320 by 200 window on SDL's offscreen driver and closes it afterwards, keeping
// what InitWindow printed in init_log. The driver is set on every SetUp because other tests in
// this process point SDL_VIDEODRIVER elsewhere.
struct Window : testing::Test {
    std::string init_log;
    void SetUp() override {
        set_environment("SDL_VIDEODRIVER", "offscreen");
        testing::internal::CaptureStdout();
        InitWindow(320, 200, "gl test");
        init_log = testing::internal::GetCapturedStdout();
        // Stops the test if the window did not open, with the log of the attempt as the message.
        ASSERT_FALSE(WindowShouldClose()) << init_log;
    }
    void TearDown() override {
        // What CloseWindow prints is captured and thrown away so it does not reach the test
        // output.
        testing::internal::CaptureStdout();
        CloseWindow();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(WindowShouldClose());  // after CloseWindow, as before InitWindow
    }
    // One empty frame. EndDrawing is where input is polled and frame time is measured, so the
    // tests call this after changing a joystick and before reading it back.
    static void frame() {
        BeginDrawing();
        EndDrawing();
    }
};

TEST_F(Window, InitialisesLikeTheLibrary) {
    EXPECT_EQ(GetScreenWidth(), 320);
    EXPECT_EQ(GetScreenHeight(), 200);
    EXPECT_NE(init_log.find("INFO: Initializing raylib 6.0\n"), std::string::npos);
    EXPECT_NE(init_log.find("INFO: FONT: Default font loaded successfully"), std::string::npos);
    EXPECT_NE(init_log.find("INFO: SYSTEM: Working Directory: "), std::string::npos);
    // Frame time and FPS stay zero until a frame ends, while GetTime already counts from
    // InitWindow.
    EXPECT_EQ(GetFrameTime(), 0.0f);  // until the first frame ends
    EXPECT_EQ(GetFPS(), 0);
    EXPECT_GT(GetTime(), 0.0);
}

TEST_F(Window, LoadFontGivesTheRealFontOrTheDefaultThatMeasures) {
    testing::internal::CaptureStdout();
    // A system font at a fixed path: it is packed into a 512 by 256 gray-alpha atlas, and "Play"
    // at size 80 with spacing 5 measures 152.5 wide and exactly the font size high.
    Font dejavu = LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    Font missing = LoadFont("assets/fonts/missing.ttf");
    std::string log = testing::internal::GetCapturedStdout();

    EXPECT_NE(dejavu.texture.id, 0u);
    EXPECT_EQ(dejavu.texture.width, 512);
    EXPECT_EQ(dejavu.texture.height, 256);
    EXPECT_EQ(dejavu.texture.format, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA);
    Vector2 play = MeasureTextEx(dejavu, "Play", 80, 5);
    EXPECT_FLOAT_EQ(play.x, 152.5f);
    EXPECT_FLOAT_EQ(play.y, 80);

    // LoadFont falls back to the default font, sharing its texture id, and so still measures text.
    EXPECT_EQ(missing.texture.id, GetFontDefault().texture.id);
    EXPECT_NE(missing.texture.id, 0u);
    EXPECT_EQ(missing.baseSize, 10);
    Vector2 fallback = MeasureTextEx(missing, "Play", 80, 5);
    EXPECT_GT(fallback.x, 100);
    EXPECT_FLOAT_EQ(fallback.y, 80);
    EXPECT_NE(log.find("WARNING: FILEIO: [assets/fonts/missing.ttf] Failed to open file\n"
                       "WARNING: FONT: [assets/fonts/missing.ttf] Failed to load font texture -> Using default font\n"),
              std::string::npos)
        << log;

    // A file too short to be a font and 200 bytes of junk both fall back to the default font with
    // the same warning.
    for (std::string junk : {std::string("tiny"), std::string(200, 'x')}) {
        std::string path = testing::TempDir() + "quol-junk.ttf";
        std::ofstream(path) << junk;
        testing::internal::CaptureStdout();
        Font not_a_font = LoadFont(path.c_str());
        log = testing::internal::GetCapturedStdout();
        std::remove(path.c_str());
        EXPECT_EQ(not_a_font.texture.id, GetFontDefault().texture.id);
        EXPECT_NE(log.find("WARNING: FONT: Failed to process TTF font data\n"), std::string::npos) << log;
    }

    testing::internal::CaptureStdout();
    // Unloading a font that shares the default font's texture must leave the default usable; the
    // last two checks prove it still has a texture and measures text.
    UnloadFont(missing);  // the default font stays
    UnloadFont(dejavu);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(GetFontDefault().texture.id, 0u);
    EXPECT_GT(MeasureTextEx(GetFontDefault(), "x", 10, 1).x, 0);
}

TEST_F(Window, LoadFontExTakesTheCodepointsTheFontHoldsAtTheGivenSize) {
    // 0x5C71 is absent from DejaVu Sans, so three glyphs of the four are found.
    int codepoints[] = {'A', 0xE9, 0x416, 0x5C71};  // the last is not in the font
    testing::internal::CaptureStdout();
    Font font = LoadFontEx("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24, codepoints, 4);
    Font missing = LoadFontEx("assets/fonts/missing.ttf", 24, codepoints, 4);
    std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(font.baseSize, 24);
    ASSERT_EQ(font.glyphCount, 3);
    // The found glyphs keep the order they were asked in, with the missing one dropped rather than
    // left as a gap.
    EXPECT_EQ(font.glyphs[1].value, 0xE9);
    EXPECT_EQ(font.glyphs[2].value, 0x416);
    EXPECT_NE(font.texture.id, 0u);
    EXPECT_NE(log.find("WARNING: FONT: Requested codepoints glyphs found: [3/4]\n"
                       "INFO: TEXTURE: [ID " + std::to_string(font.texture.id) + "] Texture loaded successfully"),
              std::string::npos)
        << log;
    // These two lines must be adjacent: the data line of the real font is followed directly by the
    // missing file's warning.
    EXPECT_NE(log.find("INFO: FONT: Data loaded successfully (24 pixel size | 3 glyphs)\n"
                       "WARNING: FILEIO: [assets/fonts/missing.ttf] Failed to open file\n"),
              std::string::npos)
        << log;
    // As the library: no file, an empty font, which draws with the default one.
    EXPECT_EQ(missing.texture.id, 0u);
    EXPECT_EQ(missing.glyphCount, 0);

    testing::internal::CaptureStdout();
    UnloadFont(font);
    testing::internal::GetCapturedStdout();
}

TEST_F(Window, TexturesFromImagesAndMissingFiles) {
    testing::internal::CaptureStdout();
    Image white = GenImageColor(1, 1, WHITE);
    Texture2D texture = LoadTextureFromImage(white);
    // An image with no data gives texture id 0 and the warning "Data is not valid to load
    // texture".
    Texture2D empty = LoadTextureFromImage(Image{});
    Texture2D missing = LoadTexture("no-such.png");
    UnloadTexture(texture);
    // Unloading a texture with id 0 is allowed; only the real texture logs its unload.
    UnloadTexture(missing);
    std::string log = testing::internal::GetCapturedStdout();
    UnloadImage(white);

    EXPECT_NE(texture.id, 0u);
    EXPECT_EQ(empty.id, 0u);
    EXPECT_EQ(missing.id, 0u);
    std::string id = std::to_string(texture.id);
    EXPECT_NE(log.find("INFO: TEXTURE: [ID " + id + "] Texture loaded successfully (1x1 | R8G8B8A8 | 1 mipmaps)\n"),
              std::string::npos);
    EXPECT_NE(log.find("WARNING: IMAGE: Data is not valid to load texture\n"), std::string::npos);
    EXPECT_NE(log.find("WARNING: FILEIO: [no-such.png] Failed to open file\n"), std::string::npos);
    // The id in the unload line must match the one in the load line.
    EXPECT_NE(log.find("INFO: TEXTURE: [ID " + id + "] Unloaded texture data from VRAM (GPU)\n"), std::string::npos);
}

TEST_F(Window, ShadersFallBackOrFailLikeTheLibrary) {
    std::string good = testing::TempDir() + "quol-good.glsl";
    std::string broken = testing::TempDir() + "quol-broken.glsl";
    std::ofstream(good) << "#version 330\nin vec2 fragTexCoord;\nin vec4 fragColor;\nout vec4 finalColor;\n"
                           "uniform sampler2D texture0;\nuniform vec2 renderSize;\n"
                           "void main() { finalColor = texture(texture0, fragTexCoord + 1.0/renderSize)*fragColor; }\n";
    std::ofstream(broken) << "#version 330\nvoid main() { this is not glsl }\n";

    testing::internal::CaptureStdout();
    // A fragment file that cannot be read gives the default shader (non-zero id), while one that
    // compiles gives its own id and one that fails to compile gives id 0.
    Shader fallback = LoadShader(nullptr, "missing.glsl");
    Shader custom = LoadShader(nullptr, good.c_str());
    Shader failed = LoadShader(nullptr, broken.c_str());
    std::string log = testing::internal::GetCapturedStdout();

    EXPECT_NE(log.find("WARNING: FILEIO: [missing.glsl] Failed to open text file\n"
                       "WARNING: SHADER: Shader files provided are not valid, using default shader\n"),
              std::string::npos);
    EXPECT_NE(fallback.id, 0u);
    EXPECT_NE(custom.id, 0u);
    EXPECT_NE(custom.id, fallback.id);
    EXPECT_EQ(failed.id, 0u);
    EXPECT_NE(log.find("Failed to compile fragment shader code"), std::string::npos);

    int location = GetShaderLocation(custom, "renderSize");
    EXPECT_GE(location, 0);
    EXPECT_EQ(GetShaderLocation(custom, "noSuchUniform"), -1);
    Vector2 size = {320, 200};
    SetShaderValue(custom, location, &size, SHADER_UNIFORM_VEC2);
    // Location -1 is what GetShaderLocation returns for an unknown uniform, so setting it must be
    // harmless.
    SetShaderValue(custom, -1, &size, SHADER_UNIFORM_VEC2);  // silently nothing

    // Drawing through each of them must not fail.
    BeginDrawing();
    // This includes the failed shader with id 0, which must still draw.
    for (Shader s : {fallback, custom, failed}) {
        BeginShaderMode(s);
        DrawRectangle(0, 0, 10, 10, RED);
        EndShaderMode();
    }
    EndDrawing();

    testing::internal::CaptureStdout();
    // Unloading the default shader must not delete it, since the window keeps drawing with it.
    UnloadShader(fallback);  // the default shader: nothing happens
    UnloadShader(custom);
    UnloadShader(failed);
    testing::internal::GetCapturedStdout();
    std::remove(good.c_str());
    std::remove(broken.c_str());
}

TEST_F(Window, OneGlDrawPerTextureOrStateRun) {
    testing::internal::CaptureStdout();
    Image white = GenImageColor(1, 1, WHITE);
    Texture2D texture = LoadTextureFromImage(white);
    UnloadImage(white);
    testing::internal::GetCapturedStdout();

    BeginDrawing();
    ClearBackground(BLACK);
    // Counted after ClearBackground so only the rectangles are measured.
    uint64_t before = batch_gl_draw_count();
    for (int i = 0; i < 100; ++i) DrawRectangle(i, i, 5, 5, RED);
    DrawRectangleLinesEx({10, 10, 50, 40}, 2, WHITE);
    // 100 rectangles plus the outline's 4 sides are 104 quads on one texture and one state,
    // flushed here even without a BeginMode2D.
    EndMode2D();  // flushes: one draw for 104 quads
    EXPECT_EQ(batch_gl_draw_count() - before, 1u);

    before = batch_gl_draw_count();
    // Four runs follow: this rectangle, the text on the font's texture, the loaded texture, and
    // the two lines together in one run. The blend change flushes all four; after the repeated
    // mode, EndBlendMode flushes the lone rectangle as the fifth.
    DrawRectangle(0, 0, 5, 5, RED);
    DrawTextEx(GetFontDefault(), "Hello there", {10, 10}, 20, 2, WHITE);  // one texture: one run
    DrawTexture(texture, 5, 5, WHITE);
    DrawLine(0, 0, 100, 100, BLUE);
    DrawLine(0, 100, 100, 0, BLUE);
    BeginBlendMode(BLEND_ADDITIVE);  // a state change flushes
    EXPECT_EQ(batch_gl_draw_count() - before, 4u);
    BeginBlendMode(BLEND_ADDITIVE);  // the same mode again: no flush
    DrawRectangle(0, 0, 5, 5, RED);
    EndBlendMode();
    EXPECT_EQ(batch_gl_draw_count() - before, 5u);
    EndDrawing();

    testing::internal::CaptureStdout();
    UnloadTexture(texture);
    testing::internal::GetCapturedStdout();
}

// The queued quads of one draw call, as (x, y) corners and uv, in the order TL, BL, BR, TR.
std::vector<Batch_Vertex> queued_after(const std::function<void()>& draw) {
    // The flush before drawing leaves only this draw's vertices pending; they are copied out
    // before the flush that follows, which empties the batch again.
    batch_flush();
    draw();
    const Batch_Vertex* vertices = nullptr;
    int count = batch_pending_vertices(&vertices);
    std::vector<Batch_Vertex> result(vertices, vertices + count);
    batch_flush();
    return result;
}

// Positions are compared within a thousandth of a pixel, so rotated corners need not be exact.
void expect_corner(const Batch_Vertex& v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
}

TEST_F(Window, TexturedQuadCornersAndTextureCoordinates) {
    // Fields in order are id, width, height, mipmaps, format: a 4 by 2 texture, so u is in
    // quarters and v in halves.
    Texture2D texture = {7, 4, 2, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};  // only its size matters here
    auto quad = [&](Rectangle source, Rectangle dest, float rotation) {
        return queued_after([&] { DrawTexturePro(texture, source, dest, {20, 10}, rotation, WHITE); });
    };
    BeginDrawing();
    // Source x 1 to 3 of width 4 gives u 0.25 to 0.75, height 2 of 2 gives v 0 to 1; dest (100,
    // 50) minus origin (20, 10) gives corners from (80, 40) to (120, 60).
    auto q = quad({1, 0, 2, 2}, {100, 50, 40, 20}, 0);
    ASSERT_EQ(q.size(), 4u);
    expect_corner(q[0], 80, 40);
    expect_corner(q[1], 80, 60);
    expect_corner(q[2], 120, 60);
    expect_corner(q[3], 120, 40);
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q[2].u, 0.75f);
    EXPECT_FLOAT_EQ(q[0].v, 0);
    EXPECT_FLOAT_EQ(q[2].v, 1);

    // Rotation turns about the destination point (100, 50), clockwise on screen: the top-left
    // offset (-20, -10) at 90 degrees becomes (10, -20), giving (110, 30).
    q = quad({1, 0, 2, 2}, {100, 50, 40, 20}, 90);
    expect_corner(q[0], 110, 30);
    expect_corner(q[1], 90, 30);
    expect_corner(q[2], 90, 70);
    expect_corner(q[3], 110, 70);
    // At 30 degrees, with cos 0.8660 and sin 0.5, (-20, -10) becomes (-12.32, -18.66), giving
    // (87.68, 31.34).
    q = quad({1, 0, 2, 2}, {100, 50, 40, 20}, 30);
    expect_corner(q[0], 87.6795f, 31.3397f);
    expect_corner(q[1], 77.6795f, 48.6603f);
    expect_corner(q[2], 112.3205f, 68.6603f);
    expect_corner(q[3], 122.3205f, 51.3397f);

    q = quad({1, 0, -2, 2}, {100, 50, 40, 20}, 0);  // negative source width flips u
    EXPECT_FLOAT_EQ(q[0].u, 0.75f);
    EXPECT_FLOAT_EQ(q[3].u, 0.25f);
    q = quad({1, 0, 2, -2}, {100, 50, 40, 20}, 0);  // negative source height flips v
    EXPECT_FLOAT_EQ(q[0].v, 1);
    EXPECT_FLOAT_EQ(q[1].v, 0);
    // Only the source's sign flips the texture; a negative destination size gives the same corners
    // as a positive one.
    q = quad({1, 0, 2, 2}, {100, 50, -40, -20}, 0);  // negative destination size: same quad
    expect_corner(q[0], 80, 40);
    expect_corner(q[2], 120, 60);
    EndDrawing();
}

TEST_F(Window, TextQuadsFollowThePenWithoutRounding) {
    testing::internal::CaptureStdout();
    Font dejavu = LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    testing::internal::GetCapturedStdout();
    BeginDrawing();
    auto q = queued_after([&] { DrawTextEx(dejavu, "Play", {700, 400}, 80, 5, WHITE); });
    // Four glyphs of four vertices each; every glyph is checked by its top-left and bottom-right
    // corners.
    ASSERT_EQ(q.size(), 16u);
    float expected[4][4] = {{695, 750, 400, 472.5f}, {740, 770, 400, 472.5f}, {760, 815, 412.5f, 475},
                            {802.5f, 862.5f, 412.5f, 487.5f}};
    for (int glyph = 0; glyph < 4; ++glyph) {
        expect_corner(q[glyph * 4 + 0], expected[glyph][0], expected[glyph][2]);
        expect_corner(q[glyph * 4 + 2], expected[glyph][1], expected[glyph][3]);
    }
    // In the 512 by 256 atlas these are texels 28 to 50 across and 80 to 109 down for "P".
    EXPECT_NEAR(q[0].u, 0.054688f, 1e-5f);
    EXPECT_NEAR(q[2].u, 0.097656f, 1e-5f);
    EXPECT_NEAR(q[0].v, 0.3125f, 1e-5f);
    EXPECT_NEAR(q[2].v, 0.425781f, 1e-5f);

    // A fractional pen position carries straight into the corners: 700.3 becomes 698.3 after the
    // glyph's offset, and 400.7 stays 400.7.
    q = queued_after([&] { DrawTextEx(dejavu, "P", {700.3f, 400.7f}, 32, 0, WHITE); });
    expect_corner(q[0], 698.3f, 400.7f);
    expect_corner(q[2], 720.3f, 429.7f);
    EndDrawing();
    testing::internal::CaptureStdout();
    UnloadFont(dejavu);
    testing::internal::GetCapturedStdout();
}

// Alpha 0 changes no pixel only under BLEND_ALPHA with the default shader: only there is a draw
// left out. Added colours or a shader of the game's own may still show it.
TEST_F(Window, DrawsOfAlphaZeroAreLeftOutOnlyWhereTheyChangeNothing) {
    std::string path = testing::TempDir() + "quol-opaque.glsl";
    std::ofstream(path) << "#version 330\nout vec4 finalColor;\nvoid main() { finalColor = vec4(1.0); }\n";
    testing::internal::CaptureStdout();
    Shader opaque = LoadShader(nullptr, path.c_str());
    testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    ASSERT_NE(opaque.id, 0u);

    // Red with alpha 0.
    Color unseen = {255, 0, 0, 0};
    auto every_kind = [&] {
        DrawRectangle(0, 0, 10, 10, unseen);
        DrawLine(0, 0, 10, 10, unseen);
        DrawTexturePro(GetFontDefault().texture, {0, 0, 8, 8}, {0, 0, 8, 8}, {0, 0}, 0, unseen);
        DrawTextEx(GetFontDefault(), "A", {0, 0}, 10, 1, unseen);
    };
    BeginDrawing();
    // No vertex is queued for any of the four kinds at alpha 0 under the default blend and shader.
    EXPECT_EQ(queued_after(every_kind).size(), 0u);
    // Alpha 1 is drawn: only an alpha of exactly 0 is left out.
    EXPECT_EQ(queued_after([] { DrawRectangle(0, 0, 10, 10, {255, 0, 0, 1}); }).size(), 4u);
    BeginBlendMode(BLEND_ADD_COLORS);
    // Under added colours, and below under a shader that ignores the vertex colour, all four draws
    // are queued again.
    EXPECT_EQ(queued_after(every_kind).size(), 14u);
    EndBlendMode();
    BeginShaderMode(opaque);
    EXPECT_EQ(queued_after(every_kind).size(), 14u);
    EndShaderMode();
    EndDrawing();

    testing::internal::CaptureStdout();
    UnloadShader(opaque);
    testing::internal::GetCapturedStdout();
}

// A frame is drawn and shown only when it differs from the one on screen: in what it draws, in a
// uniform it sets, or in what lies outside it (a texture loaded, an event of the window).
TEST_F(Window, OnlyAFrameUnlikeTheOneOnScreenIsDrawn) {
    std::string path = testing::TempDir() + "quol-tinted.glsl";
    std::ofstream(path) << "#version 330\nout vec4 finalColor;\nuniform vec4 tint;\nvoid main() { finalColor = tint; }\n";
    testing::internal::CaptureStdout();
    Shader tinted = LoadShader(nullptr, path.c_str());
    testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    int tint_location = GetShaderLocation(tinted, "tint");
    ASSERT_GE(tint_location, 0);

    // Draws one frame with the rectangle at x and the shader's tint uniform set to tint, and
    // returns batch_end_frame's answer: whether the frame was drawn and shown.
    auto drawn = [&](int x, float tint) {
        BeginDrawing();
        ClearBackground(BLACK);
        DrawRectangle(x, 0, 10, 10, RED);
        Vector4 value = {tint, 0, 0, 1};
        SetShaderValue(tinted, tint_location, &value, SHADER_UNIFORM_VEC4);
        BeginShaderMode(tinted);
        DrawRectangle(0, 20, 10, 10, WHITE);
        EndShaderMode();
        return batch_end_frame();
    };
    EXPECT_TRUE(drawn(0, 1));
    // Same rectangle and same uniform as the frame on screen: nothing is drawn.
    EXPECT_FALSE(drawn(0, 1));
    EXPECT_TRUE(drawn(1, 1));
    // Only the uniform differs from the frame before, and that is enough to draw again.
    EXPECT_TRUE(drawn(1, 0.5f));
    EXPECT_FALSE(drawn(1, 0.5f));

    testing::internal::CaptureStdout();
    Image white = GenImageColor(1, 1, WHITE);
    Texture2D texture = LoadTextureFromImage(white);
    UnloadImage(white);
    testing::internal::GetCapturedStdout();
    // A loaded texture counts as a change even though the frame's draws are the same as before.
    EXPECT_TRUE(drawn(1, 0.5f));

    SDL_Event exposed = {};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    // The expose event is read here and marks the screen as needing a new frame; the frame after
    // that one is skipped again.
    poll_input_events();
    EXPECT_TRUE(drawn(1, 0.5f));
    EXPECT_FALSE(drawn(1, 0.5f));

    testing::internal::CaptureStdout();
    UnloadTexture(texture);
    UnloadShader(tinted);
    testing::internal::GetCapturedStdout();
}

TEST_F(Window, RectangleOutlineQuads) {
    BeginDrawing();
    auto q = queued_after([] { DrawRectangleLinesEx({700, 400, 160, 80}, 2, WHITE); });
    ASSERT_EQ(q.size(), 16u);
    // Top and bottom span the full width; left and right lie between them, 402 to 478, so corners
    // are not covered twice.
    float expected[4][4] = {{700, 860, 400, 402}, {700, 860, 478, 480}, {700, 702, 402, 478}, {858, 860, 402, 478}};
    for (int side = 0; side < 4; ++side) {
        expect_corner(q[side * 4 + 0], expected[side][0], expected[side][2]);
        expect_corner(q[side * 4 + 2], expected[side][1], expected[side][3]);
    }
    EndDrawing();
}

TEST_F(Window, FramesArePacedToTheTarget) {
    testing::internal::CaptureStdout();
    SetTargetFPS(60);
    // 1000 / 60 printed with three decimals.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO: TIMER: Target time per frame: 16.667 milliseconds\n");
    frame();
    EXPECT_GT(GetFrameTime(), 0.0f);  // the first frame includes everything since InitWindow
    std::vector<float> times;
    double start = GetTime();
    for (int i = 0; i < 12; ++i) {
        frame();
        times.push_back(GetFrameTime());
    }
    double elapsed = GetTime() - start;
    std::sort(times.begin(), times.end());
    // Empty frames take well under a millisecond, so these only hold when EndDrawing waits. Pacing
    // never ends a frame early; how late a busy machine makes it is not the layer's to test.
    EXPECT_GE(times.front(), 1.0f / 60.0f - 0.0005f);
    // Twelve frames paced at 60 per second take at least 0.2 seconds; the 2 ms is room for timer
    // rounding.
    EXPECT_GE(elapsed, 12.0 / 60.0 - 0.002);
    // The median, not the longest frame, so one slow frame on a busy machine does not fail the
    // test.
    EXPECT_LT(times[times.size() / 2], 0.25f);
    EXPECT_GT(GetFPS(), 0);
    // Back to unpaced, so later tests in the process do not wait on every frame.
    SetTargetFPS(0);
}

TEST_F(Window, GamepadThroughSdlVirtualJoystick) {
    EXPECT_FALSE(IsGamepadAvailable(0));
    EXPECT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), 0.0f);
    // With no gamepad, axes read 0 and triggers -1.
    EXPECT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_TRIGGER), -1.0f);  // triggers rest at -1
    EXPECT_FALSE(IsGamepadButtonPressed(0, GAMEPAD_BUTTON_MIDDLE_RIGHT));

    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // SDL's virtual joystick, typed as a game controller with every axis and button, so the layer
    // sees it as a gamepad without hardware.
    int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
    frame();
    EXPECT_TRUE(IsGamepadAvailable(0));
    // Only index 0 is in use; another index, a negative one and 4 are all unavailable.
    EXPECT_FALSE(IsGamepadAvailable(1));
    EXPECT_FALSE(IsGamepadAvailable(-1));
    EXPECT_FALSE(IsGamepadAvailable(4));

    struct Case { SDL_GameControllerButton sdl; int button; };
    // SDL's B, A and Start are the right face's right and bottom buttons and the middle right one.
    for (Case c : {Case{SDL_CONTROLLER_BUTTON_B, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT},
                   Case{SDL_CONTROLLER_BUTTON_A, GAMEPAD_BUTTON_RIGHT_FACE_DOWN},
                   Case{SDL_CONTROLLER_BUTTON_START, GAMEPAD_BUTTON_MIDDLE_RIGHT}}) {
        SDL_JoystickSetVirtualButton(joystick, c.sdl, 1);
        frame();
        // Pressed holds only for the frame in which the button went down, and only on the gamepad
        // that has it.
        EXPECT_TRUE(IsGamepadButtonPressed(0, c.button)) << c.button;
        EXPECT_FALSE(IsGamepadButtonPressed(1, c.button));
        frame();
        EXPECT_FALSE(IsGamepadButtonPressed(0, c.button)) << "held is not pressed again: " << c.button;
        SDL_JoystickSetVirtualButton(joystick, c.sdl, 0);
        frame();
        EXPECT_FALSE(IsGamepadButtonPressed(0, c.button));
    }

    // 16384 of 32767 reads as about 0.5, and the lowest value -32768 reads as -1; the trigger was
    // never moved and stays at -1.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    frame();
    EXPECT_NEAR(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_Y), -1.0f);
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_TRIGGER), -1.0f);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 300);  // no dead zone in the library
    frame();
    // A small raw value is divided by 32767 and returned, not zeroed.
    EXPECT_NEAR(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), 300.0f / 32767.0f, 1e-4f);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    frame();
    // After the device is detached and one frame is polled, gamepad 0 is gone again.
    EXPECT_FALSE(IsGamepadAvailable(0));
}

}  // namespace

namespace {

// No window is opened here; the audio device stands alone. An unknown driver fails to open, and
// closing afterwards only warns, with exactly these two lines and nothing else.
TEST(AudioDevice, MissingDeviceOnlyWarns) {
    set_environment("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStdout();
    InitAudioDevice();
    bool ready = IsAudioDeviceReady();
    CloseAudioDevice();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ready);
    EXPECT_EQ(log, "WARNING: AUDIO: Failed to initialize playback device\n"
                   "WARNING: AUDIO: Device could not be closed, not currently initialized\n");
}

TEST(AudioDevice, OpensAndClosesWhereThereIsOne) {
    // SDL's dummy driver opens a device with no sound hardware, so this passes on machines without
    // audio.
    set_environment("SDL_AUDIODRIVER", "dummy");
    testing::internal::CaptureStdout();
    InitAudioDevice();
    bool ready = IsAudioDeviceReady();
    CloseAudioDevice();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ready) << log;
    EXPECT_NE(log.find("INFO: AUDIO: Device initialized successfully\n"), std::string::npos);
    EXPECT_NE(log.find("INFO: AUDIO: Device closed successfully\n"), std::string::npos);
    EXPECT_FALSE(IsAudioDeviceReady());
}

}  // namespace

namespace {

// A display that cannot be reached: the library reports it, the window counts as closed and the
// frame functions still return (paced), so a game loop ends instead of hanging.
TEST(WindowFailure, FramesStillEndWithoutAWindow) {
    // An X display that does not exist, so creating the platform window fails.
    set_environment("SDL_VIDEODRIVER", "x11");
    set_environment("DISPLAY", ":9999");
    testing::internal::CaptureStdout();
    // Pacing is set before the failed InitWindow and must still apply to the frames that follow.
    SetTargetFPS(60);
    InitWindow(320, 200, "unreachable");
    double start = GetTime();
    BeginDrawing();
    ClearBackground(BLACK);
    DrawRectangle(0, 0, 10, 10, RED);
    EndDrawing();
    BeginDrawing();
    EndDrawing();
    double elapsed = GetTime() - start;
    SetTargetFPS(0);
    CloseWindow();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(WindowShouldClose());
    EXPECT_NE(log.find("WARNING: SYSTEM: Failed to initialize platform\n"), std::string::npos) << log;
    // Two frames at 60 per second: at least one full wait of 16.7 ms must have happened, and the
    // upper bound shows the loop did not hang.
    EXPECT_GT(elapsed, 0.016);  // at least the second frame is paced in full
    EXPECT_LT(elapsed, 5.0);
}

}  // namespace
