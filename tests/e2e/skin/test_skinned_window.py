"""The skinned main window on a real X server (Xvfb, no window manager):
the skin draws the frame, the caption drags the window, the close box
closes it, and a station's label lights its button."""
import io
import os
import subprocess
import time

import pytest
from PIL import Image

WINDOW = os.environ["TOLMEK_SKIN_WINDOW"]
DATA_DIR = os.environ["TOLMEK_DATA_DIR"]
TITLE = "Tolmek Persian Radio & Television"
# MainForm's frame: the client area of 704 x 511 lies 6 px in and 34 px down.
LEFT, TOP, RIGHT, BOTTOM = 6, 34, 6, 6
ACCENT = (0x2B, 0xC9, 0xBC)


def wait_until(check, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    return check()


@pytest.fixture
def display():
    # The server picks a free display itself, so tests running at once never collide.
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        server.wait()
        pytest.fail("the X server did not start")
    yield f":{number}"
    server.kill()
    server.wait()


class Window:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([WINDOW], cwd=DATA_DIR, env=self.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.id = wait_until(self._find)
        assert self.id, "the skinned window did not appear"

    def _find(self):
        out = self.xdotool("search", "--onlyvisible", "--name", TITLE, check=False)
        return out.split()[0] if out.strip() else None

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check:
            assert result.returncode == 0, result.stderr
        return result.stdout

    def geometry(self):
        out = self.xdotool("getwindowgeometry", "--shell", self.id)
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self):
        png = subprocess.run(["import", "-window", "root", "png:-"], env=self.env,
                             capture_output=True, check=True).stdout
        return Image.open(io.BytesIO(png)).convert("RGB")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


@pytest.fixture
def window(display):
    w = Window(display)
    time.sleep(0.5)  # first paint
    yield w
    w.close()


def near(a, b, tolerance=40):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def test_the_skin_draws_the_window_frame(window):
    x, y, w, h = window.geometry()
    assert (w, h) == (704 + LEFT + RIGHT, 511 + TOP + BOTTOM)
    shot = window.screenshot()
    caption = shot.getpixel((x + w // 2 + 150, y + 16))
    assert max(caption) < 0x50, f"caption bar is not dark: {caption}"
    assert near(shot.getpixel((x + w // 2, y + 33)), ACCENT), "no accent line under the caption"
    # The title in light letters on the caption bar.
    title = [shot.getpixel((px, py)) for px in range(x + 34, x + 300) for py in range(y + 8, y + 26)]
    assert sum(1 for p in title if min(p) > 0xC0) > 100
    # The close box's light cross near the right end of the caption bar.
    cross = [shot.getpixel((px, py)) for px in range(x + w - 36, x + w - 8) for py in range(y + 7, y + 27)]
    assert sum(1 for p in cross if min(p) > 0xA0) > 8
    # The round corners are cut out of the window: the screen's black shows.
    assert shot.getpixel((x, y)) == (0, 0, 0)
    # The left border and the light client area inside it.
    assert max(shot.getpixel((x + 2, y + h // 2))) < 0x50
    assert min(shot.getpixel((x + LEFT + 4, y + TOP + 300))) > 0xC0


def test_dragging_the_caption_moves_the_window(window):
    x, y, w, h = window.geometry()
    grab = (x + 300, y + 16)
    window.xdotool("mousemove", str(grab[0]), str(grab[1]))
    window.xdotool("mousedown", "1")
    for step in range(1, 11):
        window.xdotool("mousemove", str(grab[0] + 12 * step), str(grab[1] + 9 * step))
        time.sleep(0.02)
    window.xdotool("mouseup", "1")
    moved = wait_until(lambda: window.geometry()[:2] == (x + 120, y + 90) and window.geometry())
    assert moved, f"window at {window.geometry()[:2]}, expected {(x + 120, y + 90)}"
    # The frame moved with it.
    shot = window.screenshot()
    assert near(shot.getpixel((x + 120 + w // 2, y + 90 + 33)), ACCENT)


def test_the_close_box_closes_the_window(window):
    x, y, w, h = window.geometry()
    window.xdotool("mousemove", str(x + w - 22), str(y + 17))
    window.xdotool("click", "1")
    assert wait_until(lambda: window.process.poll() is not None, 5), "the window did not close"
    assert window.process.returncode == 0


def test_a_label_lights_its_button(window):
    x, y, w, h = window.geometry()
    # Radio label 3: frame RFrame at 336, 45; label at 32, 84 inside it; button at 16, 80.
    button = (x + LEFT + 336 + 16, y + TOP + 45 + 80)
    left_part = lambda shot: [shot.getpixel((button[0] + dx, button[1] + dy))
                              for dx in range(3, 13) for dy in range(5, 20)]
    lit = lambda shot: sum(1 for p in left_part(shot) if near(p, ACCENT, 60))
    window.xdotool("mousemove", str(x + 10), str(y + h - 3))  # over the frame's border, outside the groups
    assert wait_until(lambda: lit(window.screenshot()) == 0)
    window.xdotool("mousemove", str(button[0] + 16 + 10), str(button[1] + 4 + 8))
    assert wait_until(lambda: lit(window.screenshot()) > 10), "the button's marker did not light"
    window.xdotool("mousemove", str(x + 10), str(y + h - 3))
    assert wait_until(lambda: lit(window.screenshot()) == 0), "the marker did not go out"
