// The window fitted to the display's usable area and the picture placed in the window.
#include "rl_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Tests fitted_window, which picks a 16:9 window size and position so that the window and its
// frame lie inside a display's usable area, and place_picture, which scales a 1600x900 picture
// into a window of any size. The inside helper checks the window, widened by its frame, against
// the area. The fit test also checks that the next larger 16:9 size would overflow and that the
// spare space is split evenly. Exact expected values pin the rounding.
constexpr Frame_Size no_frame = {0, 0, 0, 0};
// Nonzero on every side, so a fit must leave room for the frame around all four edges of the
// window.
constexpr Frame_Size windows_frame = {31, 8, 8, 8};  // caption and borders at 100 %

// The window's x, y, width and height describe the area inside the frame, so each edge is pushed
// out by that side of the frame before it is compared with the usable area.
bool inside(Area outer, Area window, Frame_Size frame) {
    return window.x - frame.left >= outer.x && window.y - frame.top >= outer.y &&
           window.x + window.width + frame.right <= outer.x + outer.width &&
           window.y + window.height + frame.bottom <= outer.y + outer.height;
}

// 1600x900 plus the frame fits in 1920x1040, so the size is kept; with no frame and an exact fit
// the window sits at the area's origin.
TEST(Fitted_Window, a_window_that_fits_keeps_its_size) {
    Area fitted = fitted_window({0, 0, 1920, 1040}, windows_frame, 1600, 900);
    EXPECT_EQ(fitted.width, 1600);
    EXPECT_EQ(fitted.height, 900);
    fitted = fitted_window({0, 0, 1600, 900}, no_frame, 1600, 900);
    EXPECT_EQ(fitted.width, 1600);
    EXPECT_EQ(fitted.height, 900);
    EXPECT_EQ(fitted.x, 0);
    EXPECT_EQ(fitted.y, 0);
}

// The areas include a nonzero origin, a display at negative x, and one pixel wider than 1600
// (1601x900), so centring must use the area's own origin.
TEST(Fitted_Window, the_largest_16_by_9_window_whose_whole_frame_lies_in_the_usable_area) {
    const Area areas[] = {{0, 0, 1366, 768},   {0, 0, 1366, 728}, {0, 0, 1280, 800}, {0, 0, 1280, 720},
                          {0, 0, 1440, 860},   {0, 0, 1536, 824}, {0, 40, 1280, 984}, {72, 0, 1208, 1024},
                          {-1280, 0, 1280, 720}, {0, 0, 1601, 900}};
    for (Frame_Size frame : {no_frame, windows_frame}) {
        for (Area usable : areas) {
            Area fitted = fitted_window(usable, frame, 1600, 900);
            SCOPED_TRACE(testing::Message() << usable.width << "x" << usable.height << " frame top " << frame.top);
            EXPECT_TRUE(inside(usable, fitted, frame));
            // This holds only for exact 16:9 sizes, and since 16 and 9 share no factor, every
            // width is a multiple of 16.
            EXPECT_EQ(fitted.width * 9, fitted.height * 16);
            // The next 16:9 size up adds 16 by 9; if that would still fit with its frame, the fit
            // was not the largest, unless it is already at the 1600 cap.
            Area larger = {fitted.x, fitted.y, fitted.width + 16, fitted.height + 9};
            bool larger_fits = larger.width + frame.left + frame.right <= usable.width &&
                               larger.height + frame.top + frame.bottom <= usable.height;
            EXPECT_TRUE(fitted.width == 1600 || !larger_fits);
            // Centred: the space left and right of the frame differ by at most a pixel.
            int left = fitted.x - frame.left - usable.x;
            int right = usable.x + usable.width - (fitted.x + fitted.width + frame.right);
            EXPECT_LE(std::abs(left - right), 1);
        }
    }
    // 1366 / 16 gives 85 whole steps, so 1360x765; the 6 spare columns split 3 and 3, and the 3
    // spare rows put 1 above.
    Area fitted = fitted_window({0, 0, 1366, 768}, no_frame, 1600, 900);
    EXPECT_EQ(fitted.width, 1360);
    EXPECT_EQ(fitted.height, 765);
    EXPECT_EQ(fitted.x, 3);
    EXPECT_EQ(fitted.y, 1);
}

// 320x200 leaves room for far less, but the result stays at a quarter of 1600x900 in each
// dimension even though it then overflows the area.
TEST(Fitted_Window, never_smaller_than_a_quarter) {
    Area fitted = fitted_window({0, 0, 320, 200}, windows_frame, 1600, 900);
    EXPECT_EQ(fitted.width, 400);
    EXPECT_EQ(fitted.height, 225);
}

TEST(Place_Picture, scaled_to_fit_and_centred_with_bars_on_the_long_side) {
    auto expect_place = [](int width, int height, Picture_Place want) {
        Picture_Place got = place_picture(width, height, 1600, 900);
        EXPECT_EQ(got.x, want.x) << width << "x" << height;
        EXPECT_EQ(got.y, want.y) << width << "x" << height;
        EXPECT_EQ(got.width, want.width) << width << "x" << height;
        EXPECT_EQ(got.height, want.height) << width << "x" << height;
    };
    expect_place(1600, 900, {0, 0, 1600, 900});
    expect_place(1360, 765, {0, 0, 1360, 765});
    expect_place(1920, 1080, {0, 0, 1920, 1080});
    // Width limits here: 1280 wide gives 720 high, and the 304 spare rows put 152 above the
    // picture.
    expect_place(1280, 1024, {0, 152, 1280, 720});
    expect_place(1920, 1200, {0, 60, 1920, 1080});
    // Height limits here: 1080 high gives 1920 wide, and the 640 spare columns put 320 on the
    // left.
    expect_place(2560, 1080, {320, 0, 1920, 1080});
    // 768 * 16 / 9 is 1365.33, truncated to 1365; half of the one spare column rounds down to an x
    // of 0.
    expect_place(1366, 768, {0, 0, 1365, 768});
}

}  // namespace
