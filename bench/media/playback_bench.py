"""Playback benchmarks, side by side with the mpv command line in one run,
inside the station simulator (run through netns.sh, as root):

  tests/fixtures/simulator/netns.sh /usr/bin/python3 bench/media/playback_bench.py BUILD_DIR [--switches N]

1. Click to first audio at the null sink, against `mpv --no-config` started
   on the same stream (for a playlist: on the stream it names, which is what
   mpv can open); goal: within 1.2x.
2. Resident memory while playing, against that mpv; goal: within +50 MB.
3. Resident memory growth over 1000 station switches; goal: under 2 MB.
"""
import os
import statistics
import subprocess
import sys
import threading
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "fixtures", "simulator"))
import simulator as sim_mod  # noqa: E402
import stations as st  # noqa: E402
import tolmek_driver  # noqa: E402

BLOCK = 441  # 10 ms of samples


class Onsets:
    """Reads the null sink's monitor all the time and keeps when sound starts."""

    def __init__(self, sim):
        self.proc = subprocess.Popen(["parec", "--server", sim.pulse_server, "-d", "sim.monitor", "--raw",
                                      "--format=s16le", f"--rate={sim_mod.RATE}", "--channels=1",
                                      "--latency-msec=10"], stdout=subprocess.PIPE)
        self.loud = []  # times of blocks with sound
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            data = self.proc.stdout.read(BLOCK * 2)
            if not data:
                return
            now = time.monotonic()
            x = np.frombuffer(data, dtype="<i2").astype(np.float64) / 32768.0
            if np.sqrt(np.mean(x ** 2)) > 0.01:
                with self.lock:
                    self.loud.append(now)

    def first_after(self, t0, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                later = [t for t in self.loud if t >= t0]
            if later:
                return later[0]
            time.sleep(0.01)
        return None

    def silent_for(self, seconds, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                last = self.loud[-1] if self.loud else 0
            if time.monotonic() - last >= seconds:
                return True
            time.sleep(0.05)
        return False

    def close(self):
        self.proc.kill()


def mpv_cmd(url):
    return ["mpv", "--no-config", "--really-quiet", "--vo=null", "--no-terminal", url]


def stop_tolmek(t, onsets):
    # The Stop button of the player's control bar.
    x, y, w, h = tolmek_driver.PLAYER
    t.click_at(x + 2 + 22 + 2 + 11, y + h - 12)
    onsets.silent_for(0.5)


def first_audio(sim, t, onsets, trials):
    cases = [("mms", ("R", 1), st.address(st.station("R", 1))),
             ("ASX", ("T", 1), f"mms://{st.server_host(3)}/stream/tv1")]
    out = {}
    for name, (group, index), mpv_url in cases:
        ours, theirs = [], []
        px, py = tolmek_driver.click_point(group, index, "label")
        for _ in range(trials):
            stop_tolmek(t, onsets)
            sx, sy = t.screen(px, py)
            t.xdo("mousemove", "--sync", str(sx), str(sy))
            t0 = time.monotonic()
            t.xdo("click", "1")
            t1 = onsets.first_after(t0)
            ours.append(t1 - t0 if t1 else float("nan"))
            stop_tolmek(t, onsets)

            t0 = time.monotonic()
            p = subprocess.Popen(mpv_cmd(mpv_url), env=sim.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            t1 = onsets.first_after(t0)
            theirs.append(t1 - t0 if t1 else float("nan"))
            p.kill()
            p.wait()
            onsets.silent_for(0.5)
        a, b = statistics.median(ours), statistics.median(theirs)
        out[name] = (a, b)
        print(f"first audio, {name}: tolmek median {a * 1000:.0f} ms, mpv median {b * 1000:.0f} ms, "
              f"ratio {a / b:.2f} (goal <= 1.2); tolmek {[round(x * 1000) for x in ours]}, "
              f"mpv {[round(x * 1000) for x in theirs]}", flush=True)
    return out


def memory(sim, build, onsets):
    # Each in a fresh process: freed memory is not given back, so what played
    # before would count.
    for name, (group, index), mpv_url in [("radio over mms", ("R", 1), st.address(st.station("R", 1))),
                                          ("television via ASX", ("T", 1), f"mms://{st.server_host(3)}/stream/tv1")]:
        t = tolmek_driver.Tolmek(build, sim.env(), workdir=tolmek_driver.prepare_workdir(build, sim.dir)).start()
        t.click(group, index, "label")
        time.sleep(8)
        ours = tolmek_driver.rss_kib(t.proc.pid)
        t.stop()
        onsets.silent_for(0.5)
        p = subprocess.Popen(mpv_cmd(mpv_url), env=sim.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(8)
        theirs = tolmek_driver.rss_kib(p.pid)
        p.kill()
        p.wait()
        print(f"memory while playing {name}: tolmek {ours / 1024:.1f} MiB, mpv (--vo=null) {theirs / 1024:.1f} MiB, "
              f"difference {(ours - theirs) / 1024:+.1f} MiB (goal <= +50)", flush=True)


def growth(sim, t, onsets, switches):
    cycle = [("R", k) for k in range(1, 10)] + [("T", 1), ("T", 3), ("T", 14), ("D", 1), ("D", 3), ("D", 5)]
    points = [tolmek_driver.click_point(g, k, "label") for g, k in cycle]

    def run(n):
        for i in range(n):
            t.click_at(*points[i % len(points)])
            time.sleep(0.08)
    run(100)  # warm up: every kind of stream opened, caches filled
    time.sleep(5)
    before = tolmek_driver.rss_kib(t.proc.pid)
    started = time.monotonic()
    run(switches)
    t.click(*cycle[0], "label")
    time.sleep(5)
    after = tolmek_driver.rss_kib(t.proc.pid)
    print(f"memory growth over {switches} station switches ({time.monotonic() - started:.0f} s): "
          f"{before / 1024:.1f} -> {after / 1024:.1f} MiB, {(after - before) / 1024:+.2f} MiB (goal < 2)", flush=True)


def main():
    build = os.path.abspath(sys.argv[1])
    switches = int(sys.argv[sys.argv.index("--switches") + 1]) if "--switches" in sys.argv else 1000
    trials = int(sys.argv[sys.argv.index("--trials") + 1]) if "--trials" in sys.argv else 7
    only_growth = "--only-growth" in sys.argv
    with sim_mod.Simulator(display=True) as sim:
        onsets = Onsets(sim)
        if not only_growth:
            memory(sim, build, onsets)
        t = tolmek_driver.Tolmek(build, sim.env(), workdir=tolmek_driver.prepare_workdir(build, sim.dir)).start()
        try:
            t.click("R", 2, "label")  # the first stream warms up the sound server and libraries
            time.sleep(3)
            if not only_growth:
                first_audio(sim, t, onsets, trials)
            growth(sim, t, onsets, switches)
            assert t.alive(), t.output()
        finally:
            onsets.close()
            t.stop()


if __name__ == "__main__":
    main()
