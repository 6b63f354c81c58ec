/*
 * Unit tests for the game loop's pieces that need no window: scene switching, the fade and splash
 * timers, the frame clock, menu cursor steps and button confirmation, the frame-time graph, and
 * the sentence shown when the window does not open. The timers are stepped by a fixed 1/60 s, so
 * counts of calls read as counts of frames. The main.cpp helpers take their timer and alpha
 * through pointers, so each test owns its state. Scenes and the frame-time ring are globals, so
 * the tests that check them first set the values they start from.
 */
#include <gtest/gtest.h>

#include <thread>

#include "frametime.h"
#include "menu_management/main_menu.h"
#include "scene_management/scene_manager.h"
#include "window_opening.h"

// From main.cpp.
float get_frame_time();
// The test below shows that it clears both the active flag and the alpha.
void reset_menu_transition(bool* active, float* alpha);
// Returns true once the image is gone. The alpha stays at 1 while the timer is under 0.8 s, then
// falls by fade_speed per second and may pass below zero.
bool advance_splash_image(float* timer, float* alpha, float frame_seconds, float fade_speed);

// One 60 Hz frame, so 30 steps are half a second.
constexpr float FRAME = 1.0f / 60.0f;

TEST(Scene, SetSceneTakesTheThreeScenesAndTheSpareValueOnly) {
    set_scene(GAME);
    EXPECT_EQ(current_scene, GAME);
    set_scene(Scene(3));
    EXPECT_EQ(current_scene, Scene(3));
    // Both 4 and -1 are refused, and the scene stays at the 3 set just before, which is how the
    // check after them shows that neither was taken.
    set_scene(Scene(4));
    set_scene(Scene(-1));
    EXPECT_EQ(current_scene, Scene(3));
    set_scene(SPLASH);
    EXPECT_EQ(current_scene, SPLASH);
}

TEST(Transition, FirstFadeWaitsHalfASecondThenDarkensForAboutOneSecond) {
    float timer = 0, alpha = 0;
    int clear_frames = 0;
    // The 1000-frame limit makes a fade that never darkens fail instead of hanging.
    while (alpha == 0.0f && clear_frames < 1000) {
        advance_transition(&timer, &alpha, FRAME);
        if (alpha == 0.0f) clear_frames++;
    }
    // Starts at 1 because the step that first made the alpha non-zero ended the loop above without
    // being counted there.
    int dark_frames = 1;
    while (alpha < 1.0f) {
        advance_transition(&timer, &alpha, FRAME);
        dark_frames++;
    }
    EXPECT_NEAR(clear_frames, 30, 1);
    EXPECT_NEAR(dark_frames, 60, 1);
    // Each step adds one FRAME with no clamp, so the last alpha lies between 1 and 1 + FRAME.
    EXPECT_LT(alpha, 1.0f + FRAME + 1e-5f);  // not clamped, but at most one step over
}

TEST(Transition, SharedTimerMakesLaterFadesStartAtOnceAndAStaleAlphaSwitchesAtOnce) {
    float timer = 0.6f;  // a fade has run before in this run
    float menu_alpha = 0;
    // The timer is already past the 0.5 s wait, so this single step raises the alpha by one FRAME.
    advance_transition(&timer, &menu_alpha, FRAME);
    EXPECT_NEAR(menu_alpha, FRAME, 1e-6);

    float play_alpha = 1.02f;  // never reset: a second Play is already opaque
    // An alpha already at or above 1 is left as it is and is not raised further.
    advance_transition(&timer, &play_alpha, FRAME);
    EXPECT_FLOAT_EQ(play_alpha, 1.02f);

    bool active = true;
    reset_menu_transition(&active, &menu_alpha);
    EXPECT_FALSE(active);
    EXPECT_EQ(menu_alpha, 0.0f);
}

TEST(Splash, EachImageHoldsThenFadesAndTheSceneLastsAboutThreeSeconds) {
    float timer = 0, alpha = 1;
    int frames = 0;
    while (!advance_splash_image(&timer, &alpha, FRAME, 1.5f)) {
        frames++;
        if (timer < 0.8f) {
            ASSERT_EQ(alpha, 1.0f);
        }
    }
    // The step that returns true is not counted in frames, hence the + 1.
    EXPECT_NEAR((frames + 1) * FRAME, 0.8f + 1 / 1.5f, 2 * FRAME);  // ~1.47 s per image
}

TEST(Splash, ALongFrameCanTakeAnImageFromOpaqueToGone) {
    float timer = 0.79f, alpha = 1;
    // 0.79 + 0.005 = 0.795 is still inside the 0.8 s hold, so the alpha stays at 1.
    EXPECT_FALSE(advance_splash_image(&timer, &alpha, 0.005f, 1.5f));
    EXPECT_EQ(alpha, 1.0f);
    // A 0.7 s step at 1.5 per second takes off more than the whole alpha, so one call ends the
    // image with the alpha below zero.
    EXPECT_TRUE(advance_splash_image(&timer, &alpha, 0.7f, 1.5f));
    EXPECT_LT(alpha, 0.0f);
}

TEST(FrameClock, MeasuresTheTimeSinceThePreviousReading) {
    // The first call only stores the reading that the next call measures from.
    get_frame_time();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    float elapsed = get_frame_time();
    // The bounds leave room for timer rounding on the 30 ms sleep and for a slow scheduler.
    EXPECT_GE(elapsed, 0.029f);
    EXPECT_LT(elapsed, 0.5f);
    EXPECT_LT(get_frame_time(), 0.01f);  // the reading was replaced
}

// Movement is a fixed 5 pixels in the stick's direction whatever its size: 0.1 is inside the dead
// zone and 0.11 is not, and x never changes.
TEST(MenuCursor, StepsFivePixelsPastTheDeadZoneOnly) {
    Vector2 cursor = {100, 300};
    step_menu_cursor(&cursor, 0.1f);
    step_menu_cursor(&cursor, -0.1f);
    EXPECT_EQ(cursor.y, 300.0f);
    step_menu_cursor(&cursor, -0.11f);
    EXPECT_EQ(cursor.y, 295.0f);
    step_menu_cursor(&cursor, 1.0f);
    step_menu_cursor(&cursor, 1.0f);
    EXPECT_EQ(cursor.y, 305.0f);
    EXPECT_EQ(cursor.x, 100.0f);
}

TEST(MenuButtons, ConfirmationPicksTheFirstOverlappedButton) {
    Rectangle play = {740, 410, 160, 80}, quit = {740, 510, 160, 80};
    // The 160-wide box still overlaps Play from 150 pixels to the left of the label.
    Rectangle left_of_play = {590, 410, 160, 80};
    // The box spans x 590..750 and Play 740..900, a 10-pixel overlap. Without the press flag,
    // nothing is confirmed.
    EXPECT_EQ(confirmed_button(left_of_play, {play, quit}, true), 0);
    EXPECT_EQ(confirmed_button(left_of_play, {play, quit}, false), -1);
    Rectangle between = {740, 460, 160, 80};  // overlaps both
    // y 460..540 meets Play (410..490) and Quit (510..590), and the order of the list makes Play
    // win.
    EXPECT_EQ(confirmed_button(between, {play, quit}, true), 0);
    Rectangle on_quit = {760, 530, 160, 80};
    EXPECT_EQ(confirmed_button(on_quit, {play, quit}, true), 1);
    Rectangle nowhere = {0, 0, 160, 80};
    EXPECT_EQ(confirmed_button(nowhere, {play, quit}, true), -1);
}

TEST(FrameTimeGraph, BudgetColoursAndBarHeights) {
    // The colour turns from green to red between 0.01833 s and 0.0184 s.
    EXPECT_EQ(frame_time_colour(0.01833f).g, 255);
    EXPECT_EQ(frame_time_colour(0.0184f).r, 255);
    EXPECT_EQ(frame_time_colour(0.0184f).g, 0);
    // The bar grows with the time: 0.04 s gives 200 pixels, zero gives none, and a frame of
    // exactly the budget lands at 83.
    EXPECT_EQ(frame_time_bar_height(0.04f), 200);
    EXPECT_EQ(frame_time_bar_height(FRAME_BUDGET), 83);
    EXPECT_EQ(frame_time_bar_height(0.0f), 0);
}

TEST(FrameTimeGraph, RingOverwritesTheOldestSample) {
    frame_time_index = 0;
    for (int i = 0; i < 100; i++) record_frame_time(0.001f * float(i));
    // 100 samples bring the index back to 0, so the ring holds 100.
    EXPECT_EQ(frame_time_index, 0);
    record_frame_time(0.5f);
    EXPECT_EQ(frame_times[0], 0.5f);
    EXPECT_EQ(frame_time_index, 1);
    EXPECT_FLOAT_EQ(frame_times[1], 0.001f);  // now the oldest, drawn leftmost
}

// The warnings as each library prints them when its window does not open (measured).
TEST(WindowFailure, TheLineSaysWhyInTheWordsOfEitherLibrary) {
    const std::string no_window = "quol could not open its window";
    // Only the text after "Description: " is kept, in parentheses; error 65550 naming a display
    // gives the display reason.
    EXPECT_EQ(window_failure_text({"GLFW: Error: 65550 Description: X11: Failed to open display :99",
                                   "GLFW: Failed to initialize GLFW", "SYSTEM: Failed to initialize platform"}),
              no_window + ": no display could be opened (X11: Failed to open display :99)");
    // A GLX context failure with error 65543 is given as the missing OpenGL 3.3.
    EXPECT_EQ(window_failure_text({"GLFW: Error: 65543 Description: GLX: Failed to create context: GLXBadFBConfig",
                                   "GLFW: Failed to initialize Window", "SYSTEM: Failed to initialize platform"}),
              no_window + ": OpenGL 3.3 is not available (GLX: Failed to create context: GLXBadFBConfig)");
    // The WGL form gives the same reason without the platform line.
    EXPECT_EQ(window_failure_text({"GLFW: Error: 65543 Description: WGL: Failed to create OpenGL context",
                                   "GLFW: Failed to initialize Window"}),
              no_window + ": OpenGL 3.3 is not available (WGL: Failed to create OpenGL context)");
    // A GL line naming the driver's version replaces the parenthesised description and is joined
    // with a semicolon.
    EXPECT_EQ(window_failure_text({"GLFW: Error: 65543 Description: Could not create GL context: GLXBadFBConfig",
                                   "GL: OpenGL 3.3 is not available: the driver offers OpenGL 2.1 Mesa 22.3.6",
                                   "GLFW: Failed to initialize Window"}),
              no_window + ": OpenGL 3.3 is not available; the driver offers OpenGL 2.1 Mesa 22.3.6");
    // Our layer when SDL_VIDEODRIVER names a driver that does not start, on a display that works.
    EXPECT_EQ(window_failure_text({"GLFW: Error: 65550 Description: SDL: no video driver could be started "
                                   "(wayland not available)",
                                   "GLFW: Failed to initialize GLFW", "SYSTEM: Failed to initialize platform"}),
              no_window + ": no video driver could be started (wayland not available)");
    // Wine with no display at all: no reason the game knows, so the library's own words.
    EXPECT_EQ(window_failure_text({"GLFW: Error: 65544 Description: Win32: Failed to create helper window",
                                   "GLFW: Failed to initialize GLFW"}),
              no_window + " (Win32: Failed to create helper window)");
    // With no lines there is no reason to give, so the bare sentence is returned without
    // parentheses.
    EXPECT_EQ(window_failure_text({}), no_window);
}
