"""One station of each kind plays its own tone at the sound output; the
television picture moves inside the player's rectangle."""
import os
import time

import numpy as np
import pytest
from PIL import Image

from conftest import hears, st

KINDS = [
    ("mms, default port", "R", 1),
    ("mms on port 8181", "D", 3),
    ("playlist to mms", "T", 1),
    ("playlist whose first Ref is dead", "T", 3),
    ("direct http", "D", 5),
    ("television over mms", "T", 14),
]


@pytest.mark.parametrize("kind,group,index", KINDS, ids=[k[0] for k in KINDS])
def test_station_plays_its_tone(sim, tolmek, kind, group, index):
    station = st.station(group, index)
    tolmek.click(group, index, "label")
    heard = hears(sim, st.frequency(station))
    assert heard is not None and abs(heard - st.frequency(station)) <= 6, \
        f"{kind}: heard {heard} Hz, expected {st.frequency(station)} Hz"


@pytest.mark.parametrize("group,index", [("T", 14), ("T", 12)])
def test_television_picture_moves(sim, tolmek, tmp_path, group, index):
    tolmek.click(group, index, "button")
    assert hears(sim, st.frequency(st.station(group, index))) is not None
    time.sleep(0.5)
    shots = []
    for i in range(2):
        path = tolmek.screenshot(tolmek.video_rect(), os.path.join(tmp_path, f"video{i}.png"))
        shots.append(np.asarray(Image.open(path).convert("RGB")).astype(int))
        time.sleep(1.0)
    for shot in shots:
        assert shot.mean() > 20, "the player area is black"
    assert np.abs(shots[0] - shots[1]).mean() > 1, "the picture does not move"
