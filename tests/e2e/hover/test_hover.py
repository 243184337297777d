"""Hover animations of the real program, with the real pointer moved by xdotool.

The skin's animation log ("start WINDOW NAME", category tolmek.skin.animation)
says which animation starts on which window; the current one of a window is
the last that started on it. The main window's group animations are three
pairs, one per group: each pair's current one is the last of its two names.
"""
import os
import subprocess
import sys
import threading
import time

import pytest
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "lib"))
import tolmek_e2e as t  # noqa: E402

GROUPS = {"R": 9, "T": 15, "D": 7}
# Frames and the places of their elements, in client coordinates.
FRAME = {"R": (336, 45), "T": (464, 45), "D": (336, 320)}


OUTSIDE = (-40, -40)  # above and left of the client area: a frame's, or no window


def button_at(g, k):
    """Top-left corner of button k of group g, in client coordinates."""
    fx, fy = FRAME[g]
    if g == "R":
        return fx + 16, fy + 32 + 24 * (k - 1)
    if g == "T":
        return (fx + 16, fy + 32 + 24 * (k - 1)) if k <= 8 else (fx + 112, fy + 32 + 24 * (k - 9))
    return (fx + 16, fy + 24 + 24 * (k - 1)) if k <= 4 else (fx + 200, fy + 24 + 24 * (k - 5))


def on_label(g, k):
    x, y = button_at(g, k)
    return x + 16 + 8, y + 4 + 8


def on_button_only(g, k):
    x, y = button_at(g, k)
    return x + 6, y + 12


class AnimationLog:
    """Reads the program's stderr as it comes; keeps every animation start."""

    def __init__(self, stream):
        self.lines = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            if line.startswith("tolmek.skin.animation: start "):
                window, name = line.split(": ", 1)[1].split()[1:3]
                with self.lock:
                    self.lines.append((window, name))

    def mark(self):
        with self.lock:
            return len(self.lines)

    def since(self, mark=0):
        with self.lock:
            return self.lines[mark:]

    def current(self):
        """The current animation of each window, and of each group's pair on the main window."""
        now = {}
        for window, name in self.since():
            key = "TOLMEKfrm " + name[0] if window == "TOLMEKfrm" else window
            now[key] = name
        return now


def parent_and_root(x, wid):
    found = {}
    for line in x.run("xwininfo", "-tree", "-id", wid).stdout.splitlines():
        words = line.split()
        if words[1:3] == ["window", "id:"] and words[0] in ("Root", "Parent"):
            found[words[0]] = words[3]
    return found["Parent"], found["Root"]


@pytest.fixture(params=["no window manager", "twm"])
def program(request, tmp_path):
    x = t.Xvfb("1280x1024")
    wm = None
    if request.param == "twm":
        rc = tmp_path / "twmrc"
        # Xvfb has only its built-in fonts; new windows are placed without asking.
        rc.write_text("".join('%s "fixed"\n' % f for f in
                              ("TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"))
                      + "RandomPlacement\nUsePPosition \"on\"\n")
        wm = subprocess.Popen(["twm", "-f", str(rc)], env=dict(x.env, LC_ALL="C"),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
    proc = t.start(x, t.workdir_with_skin(), env={"QT_LOGGING_RULES": "tolmek.skin.animation.debug=true"})
    log = AnimationLog(proc.stderr)
    try:
        wid = x.wait_window(t.TITLE)
        time.sleep(0.5)
        if wm:
            parent, root = parent_and_root(x, wid)
            assert parent != root, "the window manager put no frame around ours"
        origin = t.client_origin(Image.open(x.screenshot(str(tmp_path / "shot.png"))), x.geometry(wid))
        move(x, origin, OUTSIDE)
        yield x, proc, log, origin
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        if wm:
            wm.terminate()
            wm.wait(timeout=10)
        x.close()


def move(x, origin, at):
    x.run("xdotool", "mousemove", str(origin[0] + at[0]), str(origin[1] + at[1]))


def settle(log, want, timeout=3.0):
    """Waits until every window named in want has that animation current."""
    deadline = time.time() + timeout
    while True:
        now = log.current()
        wrong = {k: (now.get(k), v) for k, v in want.items() if now.get(k) != v}
        if not wrong or time.time() > deadline:
            return wrong
        time.sleep(0.02)


def state(groups_inside=(), right=(), left_except=()):
    """Group pairs inside for the groups named, "Right" on the buttons named,
    "Left" on every other button but those in left_except."""
    want = {}
    for g, (inside, outside) in {"R": ("RR", "RL"), "T": ("TR", "TL"), "D": ("DR", "DL")}.items():
        want["TOLMEKfrm " + g] = inside if g in groups_inside else outside
    for g, n in GROUPS.items():
        for k in range(1, n + 1):
            name = "%sB(%d)" % (g, k)
            if name in right:
                want[name] = "Right"
            elif name not in left_except:
                want[name] = "Left"
    return want


def test_animations_follow_the_pointer(program):
    x, proc, log, origin = program
    assert settle(log, state()) == {}, "pointer outside the window"
    steps = [
        ("radio label 3", on_label("R", 3), state("R", right={"RB(3)"})),
        # Button 3 keeps the Right it had.
        ("radio button 3 beside its label", on_button_only("R", 3), state("R", right={"RB(3)"})),
        ("television frame's own area", (FRAME["T"][0] + 5, FRAME["T"][1] + 5), state("T")),
        ("television label 12", on_label("T", 12), state("T", right={"TB(12)"})),
        ("third group's last label", on_label("D", 7), state("D", right={"DB(7)"})),
        ("third group's button 2 beside its label", on_button_only("D", 2), state("D")),
        ("outside the window", OUTSIDE, state()),
    ]
    for what, at, want in steps:
        move(x, origin, at)
        assert settle(log, want) == {}, what
    assert proc.poll() is None


def test_leaving_radio_label_3_starts_rl_and_left_once(program):
    x, proc, log, origin = program
    move(x, origin, on_label("R", 3))
    assert settle(log, state("R", right={"RB(3)"})) == {}
    time.sleep(0.2)
    mark = log.mark()
    move(x, origin, OUTSIDE)
    assert settle(log, state()) == {}
    time.sleep(0.3)
    after = log.since(mark)
    # Button 3: Left replaces Right, once; no other button starts anything.
    assert [a for a in after if a[0] != "TOLMEKfrm"] == [("RB(3)", "Left")]
    # The radio pair: RL replaces RR and RR never comes back.
    radio = [name for window, name in after if window == "TOLMEKfrm" and name in ("RR", "RL")]
    assert "RL" in radio
    assert "RR" not in radio[radio.index("RL"):]
    assert not [name for window, name in after if window == "TOLMEKfrm" and name in ("TR", "DR")]


def test_another_programs_window_over_ours_makes_every_test_false(program):
    x, proc, log, origin = program
    at = on_label("R", 3)
    move(x, origin, at)
    assert settle(log, state("R", right={"RB(3)"})) == {}
    gx, gy = origin[0] + at[0], origin[1] + at[1]
    cover = subprocess.Popen(["xmessage", "-geometry", "160x80+%d+%d" % (gx - 60, gy - 40), "over Tolmek"],
                             env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # As if the pointer were outside: every group outside, Left on every button.
        assert settle(log, state()) == {}, "covered"
    finally:
        cover.terminate()
        cover.wait(timeout=10)
    # Uncovered again: the radio group still has 3 as its hovered element.
    assert settle(log, state("R", right={"RB(3)"})) == {}, "uncovered"
    assert proc.poll() is None
