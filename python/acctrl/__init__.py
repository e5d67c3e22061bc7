"""Drive hmi-host, the acCtrl plug-in's demo HMI host, from Python.

    import acctrl

    with acctrl.Host() as hmi:           # offscreen, on the virtual clock
        hmi.send("reverse on")
        hmi.advance(0.5)
        hmi.expect("screen camera")
    assert hmi.result.passed

``Host`` starts a host; ``connect(name)`` drives one someone else started
with ``--control NAME``. Every command is the host's own command language
(``hmi-host --help`` lists it). Installed, the package also brings the pytest
plug-in with the ``hmi`` fixture.
"""

from .client import (
    Client,
    CommandError,
    Error,
    ExpectationFailed,
    HostError,
    Trace,
    connect,
    socket_path,
)
from .host import Case, Host, HostResult, find_host, read_junit

__all__ = [
    "Case",
    "Client",
    "CommandError",
    "Error",
    "ExpectationFailed",
    "Host",
    "HostError",
    "HostResult",
    "Trace",
    "connect",
    "find_host",
    "read_junit",
    "socket_path",
]
