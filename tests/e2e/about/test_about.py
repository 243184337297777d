"""The About window of the real program: skinned, centred, closed by a press."""
import os
import sys
import time

import numpy as np
import pytest
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "lib"))
import tolmek_e2e as t  # noqa: E402


@pytest.fixture
def running(tmp_path):
    with t.running(tmp_path) as r:
        yield r


def open_about(x, origin):
    ox, oy = origin
    x.run("xdotool", "mousemove", str(ox + 8 + 40), str(oy + 472 + 12), "click", "1")
    return x.wait_window("^About$", timeout=10)


def gone(x, name, timeout=5):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not x.windows(name):
            return True
        time.sleep(0.05)
    return False


@pytest.mark.parametrize("button", ["1", "3"])
def test_about_is_skinned_centred_and_a_press_closes_it(running, tmp_path, button):
    x, proc, wid, origin = running
    about = open_about(x, origin)
    time.sleep(0.3)
    ax, ay, aw, ah = x.geometry(about)
    mx, my, mw, mh = x.geometry(wid)
    assert (aw, ah) == (424, 269)
    assert abs((ax + aw / 2) - (mx + mw / 2)) <= 1 and abs((ay + ah / 2) - (my + mh / 2)) <= 1
    shot = np.asarray(Image.open(x.screenshot(str(tmp_path / "about.png"))).convert("RGB")).astype(int)
    face = shot[ay:ay + ah, ax:ax + aw]
    # The skin draws the whole face: far from a plain white window.
    assert (np.abs(face - 255).sum(axis=2) > 30).mean() > 0.3

    # While it is open, a click on a station sets nothing: the strip stays blank.
    ox, oy = origin
    x.run("xdotool", "mousemove", str(ox + t.R1_LABEL_AT[0] + 10), str(oy + t.R1_LABEL_AT[1] + 8), "click", "1")
    assert x.windows("^About$")

    x.run("xdotool", "mousemove", str(ax + aw // 2), str(ay + ah // 2), "click", button)
    assert gone(x, "^About$")
    time.sleep(0.3)
    strip = np.asarray(Image.open(x.screenshot(str(tmp_path / "after.png"))).convert("RGB")).astype(int)
    assert np.abs(strip[oy + 400:oy + 433, ox + 48:ox + 321] - 169).max() <= 6
    assert proc.poll() is None


def test_about_centres_over_the_moved_main_window(running):
    x, proc, wid, origin = running
    wx, wy, _, _ = x.geometry(wid)
    offset = (origin[0] - wx, origin[1] - wy)  # the skin's frame around the client area
    # Near an edge and partly past it (the About button still on the screen):
    # the About window is centred all the same.
    for place in [(20, 30), (900, 380)]:
        x.run("xdotool", "windowmove", "--sync", wid, str(place[0]), str(place[1]), check=False)
        time.sleep(0.3)
        mx, my, mw, mh = x.geometry(wid)
        assert (mx, my) == place
        about = open_about(x, (mx + offset[0], my + offset[1]))
        time.sleep(0.2)
        ax, ay, aw, ah = x.geometry(about)
        assert abs((ax + aw / 2) - (mx + mw / 2)) <= 1 and abs((ay + ah / 2) - (my + mh / 2)) <= 1
        # Escape as typed on the keyboard, to the About window that has the focus.
        x.run("xdotool", "windowfocus", "--sync", about, check=False)
        x.run("xdotool", "key", "Escape")
        assert gone(x, "^About$")
