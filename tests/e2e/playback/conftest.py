import os
import sys
import time

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "fixtures", "simulator"))

import simulator as sim_mod  # noqa: E402
import stations as st  # noqa: E402
import tolmek_driver  # noqa: E402


def pytest_collection_modifyitems(config, items):
    if not sim_mod.in_private_netns():
        skip = pytest.mark.skip(reason="playback tests need root: they run the station simulator in a private "
                                       "network namespace (run them through tests/fixtures/simulator/netns.sh)")
        for item in items:
            item.add_marker(skip)


@pytest.fixture(scope="session")
def build_dir():
    d = os.environ.get("TOLMEK_BUILD_DIR")
    if not d or not os.path.isfile(os.path.join(d, "bin", "tolmek")):
        pytest.fail("TOLMEK_BUILD_DIR must name a build directory holding bin/tolmek")
    return d


@pytest.fixture(scope="session")
def sim():
    with sim_mod.Simulator(display=True) as s:
        yield s


def start_tolmek(build_dir, sim, servers_path=None):
    return tolmek_driver.Tolmek(build_dir, sim.env(servers_path), workdir=tolmek_driver.prepare_workdir(build_dir, sim.dir)).start()


@pytest.fixture(scope="module")
def tolmek(build_dir, sim):
    t = start_tolmek(build_dir, sim)
    yield t
    alive = t.alive()
    t.stop()
    assert alive, "tolmek died: " + t.output()


def wait_for(predicate, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


def hears(sim, frequency, timeout=12.0, window=0.5):
    """Waits until the null sink plays the given tone; returns what it heard last."""
    deadline = time.monotonic() + timeout
    heard = None
    while time.monotonic() < deadline:
        heard = sim_mod.dominant_frequency(sim.record(window))
        if heard is not None and abs(heard - frequency) <= 6:
            return heard
    return heard
