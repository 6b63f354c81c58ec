#!/usr/bin/env python3
"""What failed is shown in the window, since a GUI program's standard output reaches no one:
python3 notices_e2e.py QUOL SOURCE_DIR TEST_NAME."""
import os
import re
import shutil
import sys
import tempfile
import time

from game_e2e import GREY, check, enter_game, is_main_menu
from quol_run import GAME_FILES, is_white, near, run_named_test
from save_e2e import KNOWN_SAVE, Profile_Game, save_path

# Where notices are drawn: above the bottom edge, inside the side margins. In a clean run of the
# main menu and of the game by day nothing else is drawn there, so the area is the clear colour.
AREA = (64, 720, 1536, 884)
LOWEST_BAND = (64, 846, 1536, 880)
UPPER_BAND = (64, 808, 1536, 842)
BROKEN_CONFIG = "config = {\n    hero_data = { speed = 300.0 dash_speed = 1200.0; };\n};\n"


def marked(screen, box, background=GREY):
    """Pixels that differ from the background, the clear colour unless under the pause layer."""
    return screen.count(*box, lambda c: not near(c, background, 2))


def is_clean(screen):
    return marked(screen, AREA) == 0


def shows_notices(count, background=GREY):
    """`count` bands of white text on dark, newest lowest, and nothing above them."""
    def test(screen):
        bands = [LOWEST_BAND, UPPER_BAND][:count]
        above = (AREA[0], AREA[1], AREA[2], bands[-1][1] - 4)
        return (all(marked(screen, band, background) > 2000 and screen.count(*band, is_white) > 100 for band in bands)
                and marked(screen, above, background) == 0)
    return test


def is_ink(c):
    return min(c) >= 150


def question_marks(screen, box):
    """The '?' glyphs drawn in box: a run of inked columns whose ink is two pieces, a dot on the
    lowest ink row and a hook above it at least twice as wide and tall."""
    x0, y0, x1, y1 = box
    columns = {x: [y for y in range(y0, y1) if is_ink(screen.pixel(x, y))] for x in range(x0, x1)}
    count, x = 0, x0
    while x < x1:
        if not columns[x]:
            x += 1
            continue
        start = x
        while x < x1 and columns[x]:
            x += 1
        pieces = connected({(c, y) for c in range(start, x) for y in columns[c]})
        if len(pieces) == 2:
            hook, dot = sorted(pieces, key=lambda piece: max(y for _, y in piece))
            width = lambda piece: max(c for c, _ in piece) - min(c for c, _ in piece) + 1  # noqa: E731
            height = lambda piece: max(y for _, y in piece) - min(y for _, y in piece) + 1  # noqa: E731
            if (max(y for _, y in hook) < min(y for _, y in dot) and width(hook) >= 2 * width(dot)
                    and height(hook) >= 2 * height(dot)):
                count += 1
    return count


def connected(pixels):
    """The pixels in pieces that touch, diagonals included."""
    left, pieces = set(pixels), []
    while left:
        stack = [left.pop()]
        piece = set(stack)
        while stack:
            x, y = stack.pop()
            for n in ((x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                if n in left:
                    left.remove(n)
                    piece.add(n)
                    stack.append(n)
        pieces.append(piece)
    return pieces


class Broken_Config_Game(Profile_Game):
    """A run whose data/config.dix has a syntax error."""

    def files(self):
        data = os.path.join(self.outside, "data")
        shutil.copytree(os.path.join(self.source_dir, "data"), data)
        with open(os.path.join(data, "config.dix"), "w") as f:
            f.write(BROKEN_CONFIG)
        given = [entry for entry in super().files() if entry[1] != "data"]
        return given + [(data, "data")]


def keep_screen(screen, name):
    """The screen beside the test's output, for a look when it fails."""
    folder = os.environ.get("QUOL_SCREENSHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        screen.save_ppm(os.path.join(folder, name + ".ppm"))


class Traced_Game(Broken_Config_Game):
    """Also keeps each notice's line as the band shows it, in the file `trace`."""

    def __init__(self, quol, source_dir, profile, trace):
        super().__init__(quol, source_dir, profile, timeout=60)
        self.trace = trace

    def environment(self):
        return dict(super().environment(), QUOL_NOTICE_TRACE=self.trace)


def traced(trace):
    if not os.path.exists(trace):
        return []
    with open(trace, encoding="utf-8") as f:
        return f.read().splitlines()


def test_failures_show_at_the_bottom_and_go(quol, source):
    """A configuration with a syntax error and a save file with one at start-up, then a save on C
    that fails on the read-only file the save links to, far from the profile folder, in a folder
    with accented and Cyrillic letters and two characters the font lacks. The save's notice waits
    while the window is hidden."""
    outside = tempfile.mkdtemp(prefix="quol-notices-")
    try:
        profile = os.path.join(outside, "Łukasz José Зоя 山田")
        os.makedirs(os.path.dirname(save_path(profile)))
        far = os.path.join(outside, "Łukasz José Зоя 山田 " + "x" * 200)
        os.mkdir(far)
        broken = '{"header": {"version": 0.1, "checksum": 12,\n  oops }'
        with open(os.path.join(far, "quol.sav"), "w") as f:
            f.write(broken)
        os.chmod(os.path.join(far, "quol.sav"), 0o444)
        os.symlink(os.path.join(far, "quol.sav"), save_path(profile))
        trace = os.path.join(outside, "notices.txt")
        with Traced_Game(quol, source, profile, trace) as game:
            # Standard output as before; the two notices wait for the menu, the newest lowest.
            game.wait_line(r"^data/config\.dix:2:32$")
            game.wait_line(r"^failed to load save file$")
            shown = game.wait_for("the configuration's and the save file's notices", shows_notices(2), timeout=10)
            keep_screen(shown, "notices-start")
            check(is_main_menu(shown), "the main menu is not drawn under the notices")
            check(traced(trace) == [
                "Configuration not read: expected ';' but found the name dash_speed at line 2, column 33: "
                "data/config.dix",
                "Save not loaded: the file is not valid JSON at line 2, column 3: Saved Games/quol/quol.sav"],
                f"the start-up notices read {traced(trace)}")
            gone_at = time.monotonic() + 9
            game.wait_for("the notices to go", is_clean, timeout=10)
            check(time.monotonic() < gone_at, "the notices stayed too long")

            enter_game(game)
            check(is_clean(game.screen()), "the game scene shows a notice before anything failed")
            game.key("c")
            failed = game.wait_line(r"^Save failed in background thread 1: could not replace \".*/Łukasz José Зоя 山田 x+"
                                    r"/quol\.sav\": the save file is read-only$")
            shown = game.wait_for("the failed save's notice", shows_notices(1), timeout=5)
            keep_screen(shown, "notices-save-failed")
            marks = question_marks(shown, LOWEST_BAND)
            check(marks == 2, f"the notice draws {marks} '?' where only 山 and 田 lack a glyph")
            check(not any(re.match(r"^(Save completed|Saving is off)", line) for line in game.lines()[failed:]),
                  "an unexpected save line")
            # The reason whole, the long path cut in its middle: its start and its file name kept.
            line = traced(trace)[-1]
            check(re.match(r"^Save not written: the save file is read-only: /.*x\.\.\./quol\.sav$", line)
                  and len(line) < len("Save not written: the save file is read-only: ") + len(far) + 9,
                  f"the failed save's notice reads {line!r}")
            # Hidden for longer than a notice shows: it is still there when the window is back.
            game.unmap()
            time.sleep(8)
            game.map()
            shown = game.wait_for("the failed save's notice after the window was hidden", shows_notices(1), timeout=2)
            keep_screen(shown, "notices-after-hidden")
            game.wait_for("the failed save's notice to go", is_clean, timeout=10)
            game.quit()
        with open(save_path(profile)) as f:
            check(f.read() == broken, "the broken save file was changed")
    finally:
        shutil.rmtree(outside, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_named_test(globals()))
