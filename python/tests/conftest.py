"""The package's own tests: they start the hmi-host that $ACCTRL_HOST names
(CTest sets it to the build's) and run pytest in pytest for the plug-in."""

import os

import pytest

pytest_plugins = ["pytester"]


@pytest.fixture
def host_program():
    path = os.environ.get("ACCTRL_HOST")
    if not path:
        pytest.fail("set ACCTRL_HOST to the hmi-host to test against")
    return path
