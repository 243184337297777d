"""The title strip on the real screen after a click on a station."""
import os
import sys
import time

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "lib"))
import tolmek_e2e as t  # noqa: E402


def test_strip_shows_the_clicked_stations_tile(tmp_path):
    with t.running(tmp_path) as (x, proc, wid, (ox, oy)):
        sheet = np.asarray(Image.open(os.path.join(t.SOURCE, "assets", "tiles", "TD.jpg")).convert("RGB")).astype(int)

        def strip(name):
            shot = np.asarray(Image.open(x.screenshot(str(tmp_path / name))).convert("RGB")).astype(int)
            return shot[oy + 400:oy + 433, ox + 48:ox + 321]

        # Before any click: blank mid grey, not white and not the sheet's first tile.
        before = strip("blank.png")
        assert np.abs(before - 169).max() <= 6

        # Radio 1's label: the strip shows the sheet's window at (0, 266).
        x.run("xdotool", "mousemove", str(ox + t.R1_LABEL_AT[0] + 10), str(oy + t.R1_LABEL_AT[1] + 8), "click", "1")
        time.sleep(0.5)
        after = strip("radio1.png")
        assert np.abs(after - sheet[266:299, 0:273]).max() <= 3
        assert proc.poll() is None
