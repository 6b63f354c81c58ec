/*
 * Checks that a notice does not age while the window is hidden or minimised. Twenty seconds of
 * such frames leave it at full opacity, and visible frames covering its show and fade times then
 * remove it.
 */
#include <gtest/gtest.h>

#include "fake_raylib.h"
#include "ui_management/notices.h"

namespace {

// Frames of 1/60 s, each drawing the notices.
void draw_for(float seconds) {
    fake.frame_time = 1.0f / 60;
    // At steps of 1/60 s, ten seconds make about 600 draw calls.
    for (float t = 0; t < seconds; t += fake.frame_time) draw_notices();
}

TEST(NoticeBand, ANoticeWaitsWhileTheWindowIsHiddenOrMinimised) {
    reset_fake_raylib();
    notices.items.clear();
    add_notice(&notices, {"Save not written: the save file is read-only"});
    fake.window_hidden = true;
    draw_for(10);
    fake.window_hidden = false;
    fake.window_minimized = true;
    draw_for(10);
    ASSERT_EQ(notices.items.size(), 1u);
    EXPECT_EQ(notice_opacity(notices.items[0]), 1.0f);

    fake.window_minimized = false;
    draw_for(NOTICE_SHOW_SECONDS + NOTICE_FADE_SECONDS + 0.1f);
    EXPECT_TRUE(notices.items.empty());
}

}  // namespace
