"""The pytest plug-in: a started hmi-host per test as the fixture ``hmi``.

    def test_reverse_shows_the_camera(hmi):
        hmi.send("reverse on")
        hmi.advance(0.5)
        hmi.expect("screen camera")

The host runs offscreen on the virtual clock; ``@pytest.mark.hmi(...)`` says
otherwise: ``real_time=True``, ``qml=DIR`` (a team's own screens),
``scenario=FILE``, ``args=[...]`` (further hmi-host options),
``coverage=True``. The host is quit when the test's body has run; a test
whose host then reports a failed expectation (in its exit code or its JUnit
report, a scenario's lines included) fails with the host's own message. A
failed test carries the host's standard error and its screenshots in its
report. Which host: ``--acctrl-host PATH``, else $ACCTRL_HOST, else the one
installed beside this package, else hmi-host on PATH; ``--acctrl-arg ARG``
gives every test's host one more option.
"""

from __future__ import annotations

from typing import Any, Iterator, Optional

import pytest

from .host import Host, HostResult

_HOST_KEY = pytest.StashKey[Host]()
_RESULT_KEY = pytest.StashKey[HostResult]()
_OPTIONS = ("real_time", "qml", "scenario", "args", "coverage")


def pytest_addoption(parser: Any) -> None:
    group = parser.getgroup("acctrl", "hmi-host (acctrl)")
    group.addoption(
        "--acctrl-host",
        metavar="PATH",
        default=None,
        help="the hmi-host that the hmi fixture starts (default: $ACCTRL_HOST, "
        "the installed one, hmi-host on PATH)",
    )
    group.addoption(
        "--acctrl-arg",
        metavar="ARG",
        action="append",
        default=[],
        help="one more hmi-host option for every test's host, before the marker's "
        "(repeatable; --acctrl-arg=--plugin=PATH)",
    )


def pytest_configure(config: Any) -> None:
    config.addinivalue_line(
        "markers",
        "hmi(real_time=False, qml=None, scenario=None, args=(), coverage=False): "
        "how the hmi fixture starts hmi-host",
    )


@pytest.fixture
def hmi(request: Any, tmp_path: Any) -> Iterator[Host]:
    """A started hmi-host, offscreen, on the virtual clock unless marked."""
    marker = request.node.get_closest_marker("hmi")
    options = dict(marker.kwargs) if marker is not None else {}
    unknown = sorted(set(options) - set(_OPTIONS))
    if unknown:
        raise pytest.UsageError(
            "@pytest.mark.hmi takes %s, not %s" % (", ".join(_OPTIONS), ", ".join(unknown))
        )
    host = Host(
        request.config.getoption("acctrl_host"),
        virtual_time=not options.get("real_time", False),
        qml=options.get("qml"),
        scenario=options.get("scenario"),
        args=request.config.getoption("acctrl_arg") + list(options.get("args", ())),
        coverage=bool(options.get("coverage", False)),
        workdir=tmp_path / "hmi-host",
    )
    request.node.stash[_HOST_KEY] = host
    try:
        yield host
    finally:
        _finish(request.node)


def _finish(item: Any) -> Optional[HostResult]:
    """Ends the item's host once and keeps what it reported."""
    host = item.stash.get(_HOST_KEY, None)
    if host is None:
        return None
    if _RESULT_KEY not in item.stash:
        item.stash[_RESULT_KEY] = host.close()
    return item.stash[_RESULT_KEY]


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item: Any, call: Any) -> Iterator[None]:
    outcome = yield
    report = outcome.get_result()
    if _HOST_KEY not in item.stash:
        return
    if report.when == "call":
        # The verdict of the host belongs to the test's body: quit it now, so
        # that expectations still running (a scenario's) have their say.
        result = _finish(item)
        if result is not None and report.passed and not result.passed:
            report.outcome = "failed"
            report.longrepr = result.describe()
    result = item.stash.get(_RESULT_KEY, None)
    if result is not None and report.failed and report.when != "teardown":
        if result.stderr.strip():
            report.sections.append(("hmi-host stderr", result.stderr))
        if result.screenshots:
            report.sections.append(
                ("hmi-host screenshots", "\n".join(str(p) for p in result.screenshots))
            )
            # The JUnit report takes a test's properties from its teardown.
            item.user_properties.extend(("screenshot", str(p)) for p in result.screenshots)
