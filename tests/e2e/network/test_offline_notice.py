"""The offline notice of the real program, in a network namespace of the test's own.

The test process moves into a fresh namespace (root only), so the X server, the
program and ip(8) all see the same links and routes: a veth pair with both ends
up, and a default route over it that comes and goes. What the screen shows is
read straight from the X server.
"""
import ctypes
import os
import subprocess
import sys
import time

import numpy as np
import pytest
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "lib"))
import tolmek_e2e as t  # noqa: E402

CLONE_NEWNET = 0x40000000
NOTICE = (40, 400, 281, 41)  # DisP in the client area
SHEET_AT = (566, 275)        # the sheet's window it shows


def ip(*args):
    subprocess.run(["ip", *args], check=True, stdout=subprocess.DEVNULL)


@pytest.fixture
def private_network():
    if os.geteuid() != 0:
        pytest.skip("needs root, for a network namespace of its own")
    libc = ctypes.CDLL(None, use_errno=True)
    original = os.open("/proc/self/ns/net", os.O_RDONLY)
    if libc.unshare(CLONE_NEWNET) != 0:
        os.close(original)
        pytest.skip("cannot make a network namespace: " + os.strerror(ctypes.get_errno()))
    try:
        ip("link", "set", "lo", "up")
        ip("link", "add", "v0", "type", "veth", "peer", "name", "v1")
        ip("link", "set", "v1", "up")
        ip("link", "set", "v0", "up")
        yield
    finally:
        libc.setns(original, CLONE_NEWNET)
        os.close(original)


class Screen:
    """Pixels of the X server's root window, through libxcb."""

    class Cookie(ctypes.Structure):
        _fields_ = [("sequence", ctypes.c_uint)]

    class ScreenIterator(ctypes.Structure):
        _fields_ = [("data", ctypes.POINTER(ctypes.c_uint32)), ("rem", ctypes.c_int), ("index", ctypes.c_int)]

    def __init__(self, display):
        x = self.xcb = ctypes.CDLL("libxcb.so.1")
        self.libc = ctypes.CDLL(None)
        x.xcb_connect.restype = ctypes.c_void_p
        x.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
        x.xcb_get_setup.restype = ctypes.c_void_p
        x.xcb_get_setup.argtypes = [ctypes.c_void_p]
        x.xcb_setup_roots_iterator.restype = self.ScreenIterator
        x.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
        x.xcb_get_image.restype = self.Cookie
        x.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16,
                                    ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
        x.xcb_get_image_reply.restype = ctypes.c_void_p
        x.xcb_get_image_reply.argtypes = [ctypes.c_void_p, self.Cookie, ctypes.c_void_p]
        x.xcb_get_image_data.restype = ctypes.POINTER(ctypes.c_uint8)
        x.xcb_get_image_data.argtypes = [ctypes.c_void_p]
        x.xcb_get_image_data_length.argtypes = [ctypes.c_void_p]
        x.xcb_disconnect.argtypes = [ctypes.c_void_p]
        self.libc.free.argtypes = [ctypes.c_void_p]
        self.c = x.xcb_connect(display.encode(), None)
        self.root = x.xcb_setup_roots_iterator(x.xcb_get_setup(self.c)).data[0]

    def grab(self, left, top, width, height):
        """RGB pixels of a rectangle of the screen (depth 24, 32 bits a pixel)."""
        x = self.xcb
        reply = x.xcb_get_image_reply(self.c, x.xcb_get_image(self.c, 2, self.root, left, top, width, height,
                                                              0xFFFFFFFF), None)
        assert reply, "the X server gave no image"
        n = x.xcb_get_image_data_length(reply)
        data = np.ctypeslib.as_array(x.xcb_get_image_data(reply), shape=(n,)).copy()
        self.libc.free(reply)
        return data.reshape(height, width, 4)[:, :, 2::-1].astype(int)  # BGRX to RGB

    def close(self):
        self.xcb.xcb_disconnect(self.c)


@pytest.fixture
def program(private_network, tmp_path):
    x = t.Xvfb("1280x1024")
    proc = t.start(x, t.workdir_with_skin())
    screen = None
    try:
        wid = x.wait_window(t.TITLE)
        time.sleep(0.5)
        ox, oy = t.client_origin(Image.open(x.screenshot(str(tmp_path / "start.png"))), x.geometry(wid))
        screen = Screen(x.display)
        sheet = np.asarray(Image.open(os.path.join(t.SOURCE, "assets", "tiles", "TD.jpg")).convert("RGB")).astype(int)
        sx, sy = SHEET_AT
        tile = sheet[sy:sy + NOTICE[3], sx:sx + NOTICE[2]]

        def notice_shown():
            shot = screen.grab(ox + NOTICE[0], oy + NOTICE[1], NOTICE[2], NOTICE[3])
            return np.abs(shot - tile).max() <= 3

        yield proc, notice_shown
    finally:
        if screen:
            screen.close()
        proc.terminate()
        proc.wait(timeout=10)
        x.close()


def becomes(notice_shown, shown, timeout=2.0):
    """Seconds until the screen shows the notice as wanted; None if it never does."""
    start = time.time()
    while time.time() - start < timeout:
        if notice_shown() == shown:
            return time.time() - start
        time.sleep(0.001)
    return None


def test_notice_follows_the_default_route(program):
    proc, notice_shown = program
    assert becomes(notice_shown, True) is not None, "no default route: the notice shows"
    ip("route", "add", "default", "dev", "v0")
    assert becomes(notice_shown, False) is not None, "route up: hidden"
    ip("route", "del", "default")
    assert becomes(notice_shown, True) is not None, "route gone: shown"
    ip("route", "add", "default", "dev", "v0")
    assert becomes(notice_shown, False) is not None
    ip("link", "set", "v0", "down")
    assert becomes(notice_shown, True) is not None, "interface down: shown"
    ip("link", "set", "v0", "up")
    # The kernel dropped the route with the interface: still offline.
    time.sleep(0.2)
    assert notice_shown(), "interface up again, but its route is gone"
    ip("route", "add", "default", "dev", "v0")
    assert becomes(notice_shown, False) is not None
    ip("link", "set", "v1", "down")
    assert becomes(notice_shown, True) is not None, "the peer went down: no carrier"
    ip("link", "set", "v1", "up")
    assert becomes(notice_shown, False) is not None, "carrier back, route kept"
    assert proc.poll() is None


def test_a_hundred_flips_each_followed(program):
    proc, notice_shown = program
    assert becomes(notice_shown, True) is not None
    delays = []
    for i in range(100):
        if i % 2 == 0:
            ip("route", "add", "default", "dev", "v0")
        else:
            ip("route", "del", "default")
        delay = becomes(notice_shown, i % 2 == 1)
        assert delay is not None, "flip %d not followed" % (i + 1)
        delays.append(delay)
    print("100 flips: screen followed within %.1f ms median, %.1f ms at most"
          % (1000 * sorted(delays)[50], 1000 * max(delays)))
    assert proc.poll() is None
