#!/usr/bin/python3
"""The program idle against an empty Qt program with a 1 ms timer, side by side.

Each of three programs gets an X server of its own and all run at once: the
empty program, the program counting Timer1's ticks (bench-hover-idle: main()'s
start-up and nothing more), and the installed binary itself. CPU time comes
from /proc (schedstat, in nanoseconds, all threads), for the programs and for
their X servers, over the same measured window; ticks from the two programs
that count them. Once with the pointer resting outside the window, once on
radio label 3.

Usage: bench/hover/idle.py BUILD_DIR [MEASURE_SECONDS [ROUNDS]]
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "lib"))
import tolmek_e2e as t  # noqa: E402

LABEL_3 = (336 + 32 + 10, 45 + 36 + 48 + 8)  # radio label 3, in client coordinates
OUTSIDE = (5, 5)                            # on the screen, far from the centred windows


def cpu_ns(pid):
    total = 0
    for f in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(f) as s:
                total += int(s.read().split()[0])
        except (OSError, ValueError):
            pass
    return total


class Run:
    def __init__(self, name, build, args, cwd, env, counts):
        self.name, self.counts = name, counts
        self.x = t.Xvfb("1280x1024")
        e = dict(self.x.env, **env)
        self.proc = subprocess.Popen(args, cwd=cwd, env=e, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.xpid = self.x.proc.pid

    def line(self):
        return self.proc.stdout.readline().split()

    def sample(self):
        return time.monotonic(), cpu_ns(self.proc.pid), cpu_ns(self.xpid)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=10)
        self.x.close()


def scenario(build, where, settle_ms, measure_ms):
    data = os.path.join(build, "share", "tolmek")
    work = tempfile.mkdtemp(prefix="tolmek-idle-")
    shutil.copy(os.path.join(data, "Tolmek.data"), work)
    env = {"TOLMEK_SERVERS": os.path.join(data, "servers.conf"), "DBUS_SESSION_BUS_ADDRESS": "disabled:"}
    times = [str(settle_ms), str(measure_ms)]
    empty = Run("empty Qt program, 1 ms timer", build, [os.path.join(build, "bin", "bench-hover-empty")] + times,
                work, env, True)
    idle = Run("Tolmek (ticks counted)", build, [os.path.join(build, "bin", "bench-hover-idle")] + times,
               work, env, True)
    real = Run("Tolmek (the binary)", build, [os.path.join(build, "bin", "tolmek")], work, env, False)
    runs = [empty, idle, real]
    try:
        for r in (empty, idle):
            word, ox, oy = r.line()
            assert word == "ready"
            r.origin = (int(ox), int(oy))
        wid = real.x.wait_window(t.TITLE)
        time.sleep(0.3)
        from PIL import Image
        shot = os.path.join(work, "shot.png")
        real.origin = t.client_origin(Image.open(real.x.screenshot(shot)), real.x.geometry(wid))
        for r in runs:
            at = OUTSIDE if where == "outside" else (r.origin[0] + LABEL_3[0], r.origin[1] + LABEL_3[1])
            r.x.run("xdotool", "mousemove", str(at[0]), str(at[1]))
        # The counting programs say when their window opens and closes; the
        # binary is measured over the counting Tolmek's window.
        for r in (empty, idle):
            assert r.line() == ["start"]
            r.begin = r.sample()
            if r is idle:
                real.begin = real.sample()
        for r in (empty, idle):
            word, ticks = r.line()
            r.end = r.sample()
            r.ticks = int(ticks)
            if r is idle:
                real.end = real.sample()
        results = {}
        for r in runs:
            seconds = r.end[0] - r.begin[0]
            results[r.name] = {
                "cpu": (r.end[1] - r.begin[1]) / 1e9 / seconds,
                "x": (r.end[2] - r.begin[2]) / 1e9 / seconds,
                "ticks": r.ticks / seconds if r.counts else None,
            }
        return results
    finally:
        for r in runs:
            r.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    measure_ms = int(float(sys.argv[2]) * 1000) if len(sys.argv) > 2 else 10000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    median = lambda xs: sorted(xs)[len(xs) // 2]
    for where in ("outside", "on radio label 3"):
        ratios = {"cpu": [], "binary cpu": [], "ticks": []}
        for n in range(rounds):
            res = scenario(build, where, 2000, measure_ms)
            print("pointer %s, %.0f s, round %d:" % (where, measure_ms / 1000, n + 1))
            for name, v in res.items():
                ticks = "%6.0f ticks/s" % v["ticks"] if v["ticks"] is not None else ""
                print("  %-30s CPU %5.2f %%  X server %5.3f %%  %s" % (name, 100 * v["cpu"], 100 * v["x"], ticks))
            base = res["empty Qt program, 1 ms timer"]
            ours = res["Tolmek (ticks counted)"]
            ratios["cpu"].append(ours["cpu"] / base["cpu"])
            ratios["binary cpu"].append(res["Tolmek (the binary)"]["cpu"] / base["cpu"])
            ratios["ticks"].append(ours["ticks"] / base["ticks"])
            ratios.setdefault("x", []).append(max(ours["x"], res["Tolmek (the binary)"]["x"]))
        print("pointer %s, median of %d rounds: CPU ratio %.2f (binary %.2f; goal <= 1.25), "
              "X server %.3f %% (goal <= 0.2 %%), ticks ratio %.2f (goal >= 0.95)"
              % (where, rounds, median(ratios["cpu"]), median(ratios["binary cpu"]), 100 * median(ratios["x"]),
                 median(ratios["ticks"])))


if __name__ == "__main__":
    main()
