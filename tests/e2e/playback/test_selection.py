"""A click on each of the 62 station elements, with the real pointer, makes
the request for exactly that entry's address reach exactly that entry's host
and port (as nginx logs each request when it starts)."""
import pytest

from conftest import st, wait_for

ROWS = [(s[0], s[1], element) for s in st.STATIONS for element in ("button", "label")]


@pytest.mark.parametrize("group,index,element", ROWS, ids=[f"{g}{k}-{e}" for g, k, e in ROWS])
def test_click_requests_that_address_from_that_server(sim, tolmek, group, index, element):
    station = st.station(group, index)
    path = station[5]
    since = sim.log_offset()
    tolmek.click(group, index, element)

    def arrived():
        reqs, _ = sim.requests(since)
        return [r for r in reqs if r[3] == path]
    hits = wait_for(arrived, 15)
    assert hits, f"no request for {path} after clicking {group}{index} {element}: {tolmek.output()}"
    assert {(r[1], r[2]) for r in hits} == {st.endpoint(station)}, hits
