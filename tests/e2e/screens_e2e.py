#!/usr/bin/env python3
"""The game on screens smaller than its window, and full screen on Alt+Enter or F11:
python3 screens_e2e.py QUOL SOURCE_DIR TEST_NAME.

The game's own checks of game_e2e.py and notices_e2e.py run unchanged on the scaled picture: its
screens are read and its pointer is placed through the scale, in the game's 1600x900 coordinates."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from game_e2e import (GREY, PAUSE_QUIT, PLAY, RESUME, check, enter_game, is_main_menu,
                      is_running_game, pause)
from notices_e2e import AREA as NOTICE_AREA, LOWEST_BAND, shows_notices
from quol_run import HEIGHT, WIDTH, Failure, Game, is_white, near, run_named_test
from save_e2e import KNOWN_SAVE, Profile_Game, save_path

MOUSE_SPOT = (300, 200)  # where the menu's cursor box hangs while the menu is compared
CLOCK_AREA = (1400, 20, 1600, 125)


def picture_place(width, height):
    """Where the 1600x900 picture lands in a window of width x height: scaled to fit, centred."""
    if (width, height) == (WIDTH, HEIGHT):
        return 0, 0, WIDTH, HEIGHT
    scale = min(width / WIDTH, height / HEIGHT)
    w, h = min(width, round(WIDTH * scale)), min(height, round(HEIGHT * scale))
    return (width - w) // 2, (height - h) // 2, w, h


class Scaled_Screen:
    """A capture of the window read in the game's coordinates. Counts are given in game pixels,
    so that the thresholds of the unscaled checks still hold."""

    def __init__(self, raw, place):
        self.raw = raw
        self.x, self.y, self.w, self.h = place
        self.sx, self.sy = self.w / WIDTH, self.h / HEIGHT

    def _box(self, x0, y0, x1, y1):
        return (self.x + int(x0 * self.sx), self.y + int(y0 * self.sy),
                self.x + int(x1 * self.sx + 0.999), self.y + int(y1 * self.sy + 0.999))

    def pixel(self, x, y):
        return self.raw.pixel(self.x + int((x + 0.5) * self.sx), self.y + int((y + 0.5) * self.sy))

    def count(self, x0, y0, x1, y1, test):
        return round(self.raw.count(*self._box(x0, y0, x1, y1), test) / (self.sx * self.sy))

    def region(self, x0, y0, x1, y1):
        return self.raw.region(*self._box(x0, y0, x1, y1))


class Scaled_Game(Profile_Game):
    """A run on `screen` whose window may be smaller than 1600x900, or full screen. Screens and the
    pointer go through the picture's place in the window, read again after every change."""

    def __init__(self, quol, source_dir, profile, screen, window_manager=False):
        super().__init__(quol, source_dir, profile, timeout=60)
        self.screen_size = screen
        self.window_manager = window_manager
        self.place = (0, 0, WIDTH, HEIGHT)

    def session_options(self):
        return {"screen": self.screen_size, "window_manager": self.window_manager}

    def _find_origin(self):
        return self.placed()

    def geometry(self):
        """The window's place on the screen as xwininfo gives it: xdotool counts a window manager's
        frame twice."""
        text = subprocess.run(["xwininfo", "-id", str(self.window)], env=self.session.env, capture_output=True,
                              text=True).stdout
        fields = {"Absolute upper-left X": "X", "Absolute upper-left Y": "Y", "Width": "WIDTH", "Height": "HEIGHT"}
        found = {}
        for line in text.splitlines():
            name, _, value = line.strip().partition(":")
            if name in fields:
                found[fields[name]] = int(value)
        if len(found) != 4:
            raise Failure(f"xwininfo gave no placement: {text!r}")
        return found

    def placed(self, want=None, timeout=5.0):
        """The window's settled placement (until it equals `want`, when given); the picture's place
        follows from its size."""
        limit = time.monotonic() + timeout
        while True:
            placed = self.settled_geometry()
            if want is None or placed == want or time.monotonic() > limit:
                break
        self.origin = (placed["X"], placed["Y"])
        self.size = (placed["WIDTH"], placed["HEIGHT"])
        self.place = picture_place(*self.size)
        return placed

    def to_window(self, x, y):
        px, py, w, h = self.place
        return round(px + (x + 0.5) * w / WIDTH), round(py + (y + 0.5) * h / HEIGHT)

    def move_mouse(self, x, y, settle=0.2):
        wx, wy = self.to_window(x, y)
        self.session.mouse_move(wx + self.origin[0], wy + self.origin[1])
        time.sleep(settle)

    def click(self, x, y, hold=0.25):
        self.move_mouse(x, y)
        wx, wy = self.to_window(x, y)
        self.session.click(wx + self.origin[0], wy + self.origin[1], seconds=hold)

    def click_screen(self, x, y, hold=0.25):
        """A click at a point of the X screen itself."""
        self.session.mouse_move(x, y)
        time.sleep(0.2)
        self.session.click(x, y, seconds=hold)

    def raw_screen(self):
        return self.capture(*self.size)

    def screen(self):
        return Scaled_Screen(self.raw_screen(), self.place)

    def alt_enter(self):
        self.key("alt+Return")


def screen_size(screen):
    width, height = screen.split("x")[:2]
    return int(width), int(height)


def frame_extents(game):
    """The window manager's frame around the window: (top, left, bottom, right)."""
    found = subprocess.run(["xprop", "-id", str(game.window), "_NET_FRAME_EXTENTS"], env=game.session.env,
                           capture_output=True, text=True).stdout
    if "=" not in found:
        raise Failure(f"the window has no frame: {found.strip()}")
    left, right, top, bottom = (int(v) for v in found.split("=")[1].split(","))
    return top, left, bottom, right


def check_inside(placed, screen, frame=(0, 0, 0, 0)):
    """The window and its frame (top, left, bottom, right) lie wholly on the screen."""
    width, height = screen_size(screen)
    top, left, bottom, right = frame
    check(placed["X"] - left >= 0 and placed["Y"] - top >= 0
          and placed["X"] + placed["WIDTH"] + right <= width and placed["Y"] + placed["HEIGHT"] + bottom <= height,
          f"the window {placed} with its frame {frame} is not wholly on the {width}x{height} screen")


def reference_menu(quol, source):
    """The main menu at 1600x900 with the cursor box at MOUSE_SPOT, as a PPM file's bytes."""
    with Game(quol, source, ["--skip-splash-screen"]) as game:
        game.wait_for("the main menu", is_main_menu, timeout=15)
        game.move_mouse(*MOUSE_SPOT, settle=0.4)
        screen = game.wait_for("the cursor box at its spot", is_main_menu)
        path = os.path.join(game.outside, "reference.ppm")
        screen.save_ppm(path)
        with open(path, "rb") as f:
            return f.read()


def scaled_reference(reference, width, height):
    """The 1600x900 reference scaled to width x height by ImageMagick, as RGB bytes."""
    result = subprocess.run(["/usr/bin/convert", "ppm:-", "-filter", "Triangle", "-resize", f"{width}x{height}!",
                             "ppm:-"], input=reference, capture_output=True, check=True)
    data = result.stdout
    header_end = 0
    for _ in range(3):  # magic, size, maximum: each ends at a line break in ImageMagick's output
        header_end = data.index(b"\n", header_end) + 1
    return data[header_end:header_end + width * height * 3]


def compare_with_reference(raw, reference_rgb, rows):
    """The share of pixels (of the first `rows` rows) that differ clearly from the scaled reference,
    and the mean difference per channel."""
    clear = total = 0
    for y in range(rows):
        row = raw.data[y * raw.stride:y * raw.stride + raw.width * 4]
        want = reference_rgb[y * raw.width * 3:(y + 1) * raw.width * 3]
        got = bytearray(raw.width * 3)
        got[0::3], got[1::3], got[2::3] = row[2::4], row[1::4], row[0::4]
        for a, b in zip(got, want):
            d = abs(a - b)
            total += d
            if d > 96:
                clear += 1
    channels = rows * raw.width * 3
    return clear / channels, total / channels


def check_small_screen(quol, source, screen):
    """On `screen` with no panel the window is the largest 16:9 one on it, wholly on it; the menu
    matches the 1600x900 menu scaled; the buttons are hit where they are drawn; a notice and the
    clock are seen."""
    reference = reference_menu(quol, source)
    outside = tempfile.mkdtemp(prefix="quol-screens-")
    try:
        profile = os.path.join(outside, "profile")
        os.makedirs(os.path.dirname(save_path(profile)))
        with open(save_path(profile), "w") as f:  # tampered, so noticed at start, and read-only
            f.write(KNOWN_SAVE.replace('"ingame_hours": 19', '"ingame_hours": 20'))
        os.chmod(save_path(profile), 0o444)
        with Scaled_Game(quol, source, profile, screen) as game:
            placed = game.placed()
            check_inside(placed, screen)
            width, height = screen_size(screen)
            steps = min(width // 16, height // 9)
            check((placed["WIDTH"], placed["HEIGHT"]) == (16 * steps, 9 * steps),
                  f"the window is {placed['WIDTH']}x{placed['HEIGHT']}, not the largest 16:9 size on the screen")

            game.move_mouse(*MOUSE_SPOT, settle=0.4)
            menu = game.wait_for("the main menu with the save file's notice",
                                 lambda s: is_main_menu(s) and shows_notices(1)(s), timeout=15)
            rows = int(NOTICE_AREA[1] * game.place[3] / HEIGHT)
            differing, mean = compare_with_reference(menu.raw, scaled_reference(reference, *game.size), rows)
            check(differing < 0.0005 and mean < 1.0,
                  f"the scaled menu differs from the scaled 1600x900 menu: {differing:.2%} of the channels "
                  f"clearly, {mean:.2f} on average")

            enter_game(game)
            check(game.screen().count(*CLOCK_AREA, is_white) > 100, "the clock is not seen")
            game.key("c")
            game.wait_line(r"^Save failed in background thread 1: .*the save file is read-only$")
            shown = game.wait_for("the failed save's notice", shows_notices(1), timeout=5)
            check(shown.count(*LOWEST_BAND, is_white) > 100, "the notice's text is not seen")

            pause(game)
            game.click(*RESUME)
            game.wait_for("the running game after Resume", is_running_game, timeout=8)
            game.key("Escape")  # clears the pause toggle Resume left set
            time.sleep(0.5)
            pause(game)
            game.click(*PAUSE_QUIT)
            check(game.wait_exit(timeout=10) == 0, "Quit did not end the game with status 0")
    finally:
        shutil.rmtree(outside, ignore_errors=True)


def test_the_game_fits_a_1366x768_screen(quol, source):
    check_small_screen(quol, source, "1366x768x24")


def test_the_game_fits_a_1280x800_screen(quol, source):
    check_small_screen(quol, source, "1280x800x24")


def test_the_game_fits_a_1280x720_screen(quol, source):
    check_small_screen(quol, source, "1280x720x24")


def fresh_profile():
    return tempfile.mkdtemp(prefix="quol-screens-profile-")


def test_alt_enter_fills_a_1920x1080_screen_and_returns(quol, source):
    """Where the framed window fits it is unchanged; full screen has no bars; a click goes through
    the scale; Alt+Enter again puts the window back."""
    profile = fresh_profile()
    try:
        with Scaled_Game(quol, source, profile, "1920x1080x24", window_manager=True) as game:
            windowed = game.placed()
            check((windowed["WIDTH"], windowed["HEIGHT"]) == (WIDTH, HEIGHT), f"the window changed: {windowed}")
            game.wait_for("the main menu", is_main_menu, timeout=15)
            game.alt_enter()
            game.placed({"X": 0, "Y": 0, "WIDTH": 1920, "HEIGHT": 1080})
            check(game.place == (0, 0, 1920, 1080), f"not full screen: {game.size}")
            game.wait_for("the main menu, full screen", is_main_menu, timeout=5)
            enter_game(game)
            game.alt_enter()
            check(game.placed(windowed) == windowed, "Alt+Enter did not put the window back")
            game.wait_for("the game scene in the window again", is_running_game, timeout=5)
            game.quit()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def test_full_screen_on_1280x1024_has_bars_that_take_no_clicks(quol, source):
    """A framed window too wide for the screen is scaled down; F11 fills the screen with the picture
    between black bars above and below; a click on a bar hits nothing, one on Play does."""
    profile = fresh_profile()
    try:
        with Scaled_Game(quol, source, profile, "1280x1024x24", window_manager=True) as game:
            windowed = game.placed()
            check_inside(windowed, "1280x1024x24", frame_extents(game))
            check(windowed["WIDTH"] < WIDTH, f"the framed window was not scaled down: {windowed}")
            game.wait_for("the main menu", is_main_menu, timeout=15)
            game.key("F11")
            game.placed({"X": 0, "Y": 0, "WIDTH": 1280, "HEIGHT": 1024})
            check(game.place == (0, 152, 1280, 720), f"the picture is placed at {game.place}")
            raw = game.raw_screen()
            lit = raw.count(0, 0, 1280, 152, lambda c: c != (0, 0, 0)) + \
                raw.count(0, 872, 1280, 1024, lambda c: c != (0, 0, 0))
            check(lit == 0, f"{lit} pixels of the bars are not black")
            check(near(game.screen().pixel(20, 20), GREY, 3), "the picture does not start below the top bar")

            play_x, play_y = game.to_window(*PLAY)
            game.click_screen(play_x, 60)  # level with Play, on the top bar
            time.sleep(1.0)
            check(is_main_menu(game.screen()), "a click on the bar left the main menu")
            enter_game(game)
            game.key("F11")
            check(game.placed(windowed) == windowed, "F11 did not put the window back")
            game.wait_for("the game scene in the window again", is_running_game, timeout=5)
            game.quit()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_named_test(globals()))
