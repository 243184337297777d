"""Closing the main window while a stream plays stops the sound and ends the program."""
import time

from conftest import hears, sim_mod, st, start_tolmek, wait_for


def test_closing_the_window_stops_the_sound_and_ends_the_program(build_dir, sim):
    t = start_tolmek(build_dir, sim)
    try:
        station = st.station("R", 2)
        t.click("R", 2, "button")
        assert hears(sim, st.frequency(station)) is not None, t.output()
        closed = time.monotonic()
        t.close_window()
        t.proc.wait(timeout=10)
        took = time.monotonic() - closed
        assert t.proc.returncode == 0, t.output()
        assert took < 5, f"the program took {took:.1f} s to end"
        assert wait_for(lambda: not sim.sink_inputs(), 2), sim.sink_inputs()
        assert sim_mod.rms(sim.record(0.5)) < 1e-3
    finally:
        t.stop()
