"""Shared pieces of the end-to-end tests: a private X server and the real program."""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time

BIN = os.environ.get("TOLMEK_BIN", "")
DATA = os.environ.get("TOLMEK_DATA", "")
TITLE = "Tolmek Persian Radio & Television"


class Xvfb:
    """An X server of our own, on a free display number."""

    def __init__(self, size="1280x1024"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, check=check)

    def windows(self, name):
        """Ids of the mapped windows whose name contains name."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", name, check=False).stdout
        return [w for w in out.split()]

    def wait_window(self, name, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            ids = self.windows(name)
            if ids:
                return ids[0]
            time.sleep(0.05)
        raise AssertionError("no window named %r appeared" % name)

    def geometry(self, wid):
        out = self.run("xdotool", "getwindowgeometry", "--shell", wid).stdout
        g = dict(line.split("=", 1) for line in out.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def screenshot(self, path):
        self.run("import", "-window", "root", path)
        return path

    def close(self):
        stop(self.proc)


def stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def workdir_with_skin():
    """A fresh working directory holding the skin, as the desktop entry gives one."""
    d = tempfile.mkdtemp(prefix="tolmek-e2e-")
    shutil.copy(os.path.join(DATA, "Tolmek.data"), d)
    return d


def start(x, cwd, env=None):
    e = dict(x.env)
    e.setdefault("TOLMEK_SERVERS", os.path.join(DATA, "servers.conf"))
    # Sanitizer builds: leaks inside system libraries are not ours to report here.
    e.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    # No session bus here: libdbus would fork a launcher from one of Qt's
    # threads, and under the sanitizers' allocator that child can hang the
    # program's start-up for good.
    e.setdefault("DBUS_SESSION_BUS_ADDRESS", "disabled:")
    if env:
        e.update(env)
    return subprocess.Popen([BIN], cwd=cwd, env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


SOURCE = os.environ.get("TOLMEK_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..", ".."))
# Where radio label 1 lies in the client area: its frame at (336, 45), the label at (32, 36) in it.
R1_LABEL_AT = (336 + 32, 45 + 36)


def client_origin(shot, window):
    """The client area's top-left corner on the screen, found by radio label 1's
    own pixels in a screenshot, whatever frame the skin draws around it."""
    import numpy as np
    from PIL import Image
    label = np.asarray(Image.open(os.path.join(SOURCE, "assets", "labels", "R1.png")).convert("RGB"))[:, :39]
    img = np.asarray(shot.convert("RGB")).astype(int)
    left, top, width, height = window
    region = img[top:top + height, left:left + width]
    want = label.astype(int)
    ys, xs = np.nonzero(np.all(region == want[0, 0], axis=2))
    for y, x in zip(ys, xs):
        patch = region[y:y + 17, x:x + 39]
        if patch.shape[:2] == (17, 39) and np.abs(patch - want).max() <= 2:
            return left + x - R1_LABEL_AT[0], top + y - R1_LABEL_AT[1]
    raise AssertionError("radio label 1 is not on the screen")


@contextlib.contextmanager
def running(shots):
    """The real program on an X server of its own, its main window shown:
    (server, process, window id, client origin on the screen)."""
    from PIL import Image
    x = Xvfb("1280x1024")
    proc = start(x, workdir_with_skin())
    try:
        wid = x.wait_window(TITLE)
        time.sleep(0.5)
        origin = client_origin(Image.open(x.screenshot(os.path.join(str(shots), "main.png"))), x.geometry(wid))
        yield x, proc, wid, origin
    finally:
        stop(proc)
        x.close()
