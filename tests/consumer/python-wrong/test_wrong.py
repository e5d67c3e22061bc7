"""Deliberately wrong: the blower starts at 3, so this must fail with the
host's own message."""


def test_the_blower_is_wrong(hmi):
    hmi.expect("iBlowerStatus 9 within 0.1")
