"""Stations whose servers misbehave: the window keeps ticking, the status
line comes to say something other than connecting or playing, the program
survives, and the next click plays.

Some servers of the servers file point at small misbehaving servers instead
of the simulator's; the good station used between the cases stays real."""
import os
import socketserver
import subprocess
import threading
import time

import numpy as np
import pytest
from PIL import Image

from conftest import hears, st, start_tolmek, tolmek_driver, wait_for

GOOD = ("D", 1)  # the simulator's own stream, on a server left alone


def http(status, body=b"", ctype=b"video/x-ms-asf", extra=b""):
    return (b"HTTP/1.0 " + status + b"\r\nContent-Type: " + ctype + b"\r\nContent-Length: " +
            str(len(body)).encode() + b"\r\n" + extra + b"\r\n" + body)


class Behaviour(socketserver.BaseRequestHandler):
    """Answers by the request's path, as the failure table needs."""
    mp3 = b""
    asx = {}

    def handle(self):
        self.request.settimeout(30)
        data = b""
        try:
            while b"\r\n\r\n" not in data and len(data) < 65536:
                chunk = self.request.recv(4096)
                if not chunk:
                    return
                data += chunk
        except OSError:
            return
        path = data.split(b" ")[1].decode() if data.count(b" ") >= 2 else ""
        host = self.server.server_address[0]
        s = self.request
        try:
            if path in ("/farhang", "/imamabbas"):  # accepts, then silence
                time.sleep(40)
            elif path in ("/javan", "/imamhussain"):  # garbage instead of HTTP
                s.sendall(os.urandom(32 * 1024))
            elif path == "/payam":  # an MMS answer cut off in its header
                s.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: application/vnd.ms.wms-hdr.asfv1\r\n\r\n$H\x10\x00")
            elif path == "/alameer":  # a second of sound, then the server hangs up
                s.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + self.mp3)
            elif path == "/amouzesh.asx":
                s.sendall(http(b"302 Found", extra=b"Location: http://%s/amouzesh.asx\r\n" %
                               st.BAD_HOST_NAMES[3].encode()))
            elif path in self.asx:
                s.sendall(http(b"200 OK", self.asx[path]))
            else:
                s.sendall(http(b"404 Not Found"))
        except OSError:
            pass


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    allow_reuse_address = True
    daemon_threads = True


def playlists():
    me = "http://" + st.BAD_HOST_NAMES[3]
    return {
        "/tv1.asx": b'<asx version="3.0"><entry><ref hre=mms:// <<<&&&\x01\x02 </asx',
        "/tv2.asx": b'<asx version="3.0"></asx>',
        "/tv3.asx": b"<asx><!--" + b"x" * (70 * 1024) + b'--><entry><ref href="mms://%s/sarasari"/></entry></asx>'
                    % st.server_ip(1).encode(),
        "/tv4.asx": b'<asx><entry><ref href="file:///dev/zero"/><ref href="file:///etc/passwd"/></entry></asx>',
        "/tv5.asx": b'<asx><entry><ref href="lavf://file:/etc/passwd"/><ref href="memory://x"/>'
                    b'<ref href="edl://x"/><ref href="av://lavfi:sine"/></entry></asx>',
        "/quran.asx": b'<asx><entryref href="%s/quran.asx"/></asx>' % me.encode(),
    }


@pytest.fixture(scope="module")
def bad_servers(sim):
    mp3 = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                          "sine=frequency=700:duration=1", "-c:a", "libmp3lame", "-f", "mp3", "-"],
                         capture_output=True, check=True).stdout
    Behaviour.mp3 = mp3
    Behaviour.asx = playlists()
    servers = []
    for n in (2, 3, 11):  # server 1 gets an address where nothing listens
        srv = Server((st.bad_ip(n), 80), Behaviour)
        threading.Thread(target=srv.serve_forever, daemon=True).start()
        servers.append(srv)
    path = os.path.join(sim.dir, "servers-bad.conf")
    hosts = {1: st.bad_ip(1), 2: st.bad_ip(2), 3: st.BAD_HOST_NAMES[3], 11: st.bad_ip(11)}
    with open(path, "w") as f:
        f.write(st.servers_file(hosts))
    yield path
    for srv in servers:
        srv.shutdown()
        srv.server_close()


ROWS = [
    ("mms server refuses", "R", 1),
    ("mms server accepts and stays silent", "R", 2),
    ("mms server sends garbage", "R", 3),
    ("mms server closes in the header", "R", 5),
    ("http server closes mid-stream", "D", 5),
    ("http server sends garbage", "D", 6),
    ("http server accepts and stays silent", "D", 7),
    ("playlist malformed", "T", 1),
    ("playlist empty", "T", 2),
    ("playlist over the size limit", "T", 3),
    ("playlist points at file:", "T", 4),
    ("playlist points at mpv's own protocols", "T", 5),
    ("playlist redirects in a loop", "T", 7),
    ("playlist nests itself", "T", 8),
]


def grab(t, rect, name):
    path = t.screenshot(rect, os.path.join(t.workdir, name))
    return np.asarray(Image.open(path).convert("L")).astype(int)


def same(a, b):
    return a.shape == b.shape and np.abs(a - b).max() < 40


@pytest.fixture(scope="module")
def player(build_dir, sim, bad_servers):
    t = start_tolmek(build_dir, sim, bad_servers)
    x, y, w, h = tolmek_driver.PLAYER
    status_rect = (x + 136, y + h - tolmek_driver.CONTROL_BAR + 3, w - 140, tolmek_driver.CONTROL_BAR - 6)
    # What the status line looks like while connecting, and while playing.
    t.click("R", 2, "label")
    time.sleep(1.0)
    connecting = grab(t, status_rect, "connecting.png")
    t.click(*GOOD, "label")
    assert hears(sim, st.frequency(st.station(*GOOD))), t.output()
    time.sleep(0.5)
    playing = grab(t, status_rect, "playing.png")
    assert not same(connecting, playing)
    yield t, status_rect, connecting, playing
    alive = t.alive()
    t.stop()
    assert alive, "tolmek died: " + t.output()


@pytest.mark.parametrize("case,group,index", ROWS, ids=[r[0] for r in ROWS])
def test_misbehaving_server(sim, player, case, group, index):
    t, status_rect, connecting, playing = player
    strip_before = grab(t, tolmek_driver.TITLE_STRIP, "strip-before.png")
    t.click(group, index, "button")

    # The window goes on ticking: the title strip names the new station.
    assert wait_for(lambda: not same(grab(t, tolmek_driver.TITLE_STRIP, "strip.png"), strip_before), 3), \
        "the title strip did not follow the click"

    # The status line settles on something that is neither of the two.
    def settled():
        first = grab(t, status_rect, "status1.png")
        if same(first, connecting) or same(first, playing):
            return False
        time.sleep(1.0)
        return same(first, grab(t, status_rect, "status2.png"))
    assert wait_for(settled, 45, interval=0.3), f"{case}: the status line did not settle on an error"
    assert t.alive(), t.output()

    # The next click plays.
    t.click(*GOOD, "button")
    assert hears(sim, st.frequency(st.station(*GOOD))), f"after {case}: " + t.output()
