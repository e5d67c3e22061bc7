"""A team's own pytest tests on the installed host, through the installed
plug-in's fixture: no conftest, no path to the host."""


def test_reverse_brings_the_camera_up(hmi):
    hmi.send("reverse on")
    hmi.advance(0.5)
    hmi.expect("screen camera")
    assert hmi.dump()["vehicle"]["reverse"] is True


def test_the_blower_steps_up(hmi):
    hmi.send("call setBlowerStatusChange 4")
    hmi.advance(0.6)
    hmi.expect("iBlowerStatus 4")
