"""Start-up of the real program under a real X server."""
import os
import shutil
import sys
import tempfile
import time

import pytest
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "lib"))
import tolmek_e2e as t  # noqa: E402


@pytest.fixture
def x():
    server = t.Xvfb("1280x1024")
    yield server
    server.close()


def test_skinned_window_opens_centred(x, tmp_path):
    proc = t.start(x, t.workdir_with_skin())
    try:
        wid = x.wait_window(t.TITLE)
        time.sleep(0.5)
        left, top, width, height = x.geometry(wid)
        # The skin draws a frame around the 704 x 511 client area.
        assert width >= 704 and height >= 511
        assert abs(left + width / 2 - 640) <= 1 and abs(top + height / 2 - 512) <= 1
        shot = Image.open(x.screenshot(str(tmp_path / "main.png"))).convert("RGB")
        # Something of the skin's frame lies outside the client area's white.
        frame_row = [shot.getpixel((left + i, top + 2)) for i in range(0, width, 7)]
        assert any(p != (255, 255, 255) for p in frame_row)
        assert proc.poll() is None
    finally:
        t.stop(proc)


def expect_error(x, proc, text):
    """The run-time error shows in a box titled Tolmek; dismissing it ends the program."""
    box = x.wait_window("^Tolmek$")
    assert not x.windows(t.TITLE), "the main window must never be shown"
    x.run("xdotool", "windowactivate", "--sync", box, check=False)
    x.run("xdotool", "key", "--window", box, "Return", check=False)
    try:
        out, err = proc.communicate(timeout=15)
    except Exception:
        proc.kill()
        raise
    assert proc.returncode != 0
    assert "Run-time error" in err
    assert text in err, err
    assert not x.windows(t.TITLE)
    return err


def test_missing_skin_is_reported_and_no_window_is_shown(x):
    empty = tempfile.mkdtemp(prefix="tolmek-e2e-empty-")
    proc = t.start(x, empty)
    expect_error(x, proc, "Tolmek.data")


def test_skin_is_looked_for_in_the_working_directory(x):
    # The skin beside the program does not count: only the working directory's.
    elsewhere = t.workdir_with_skin()
    proc = t.start(x, elsewhere)
    try:
        x.wait_window(t.TITLE)
    finally:
        t.stop(proc)
    os.remove(os.path.join(elsewhere, "Tolmek.data"))
    proc = t.start(x, elsewhere)
    expect_error(x, proc, "Tolmek.data")


@pytest.mark.parametrize("text,expect", [
    ("1 192.0.2.1\n", "server 2: no host is given"),
    ("1 192.0.2.1\n2 radio.example.net\n", "line 2, server 2"),
])
def test_bad_servers_file_names_file_line_and_server(x, text, expect):
    d = tempfile.mkdtemp(prefix="tolmek-e2e-servers-")
    path = os.path.join(d, "servers.conf")
    with open(path, "w") as f:
        f.write(text)
    proc = t.start(x, t.workdir_with_skin(), env={"TOLMEK_SERVERS": path})
    err = expect_error(x, proc, path)
    assert expect in err
