"""Starting hmi-host for a test, and what it reports when it ends."""

from __future__ import annotations

import json
import os
import shutil
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Dict, List, Mapping, Optional, Sequence, Union

from .client import Client, HostError

PathLike = Union[str, os.PathLike]


def _installed_host() -> Optional[Path]:
    """The hmi-host installed with this package (its place relative to the
    package is written at install time), or None from a source tree."""
    try:
        from ._paths import HOST_FROM_PACKAGE
    except ImportError:
        return None
    if not HOST_FROM_PACKAGE:
        return None
    return (Path(__file__).resolve().parent / HOST_FROM_PACKAGE).resolve()


def find_host(host: Optional[PathLike] = None) -> Path:
    """The hmi-host to start: `host` as given, else $ACCTRL_HOST, else the one
    installed beside this package, else hmi-host on PATH."""
    if host:
        path, where = Path(host), "given"
    elif os.environ.get("ACCTRL_HOST"):
        path, where = Path(os.environ["ACCTRL_HOST"]), "from ACCTRL_HOST"
    else:
        installed = _installed_host()
        if installed is not None and installed.is_file():
            return installed
        on_path = shutil.which("hmi-host")
        if on_path:
            return Path(on_path)
        raise HostError(
            "cannot find hmi-host: give its path (--acctrl-host PATH in pytest), "
            "set ACCTRL_HOST, or put it on PATH"
        )
    if not path.is_file() or not os.access(path, os.X_OK):
        raise HostError("the hmi-host %s is no program: %s" % (where, path))
    return path


@dataclass
class Case:
    """One row of the host's JUnit report: an expectation and its outcome
    (``passed``, ``failed``, ``error`` or ``skipped``)."""

    suite: str
    name: str
    outcome: str
    message: str = ""


def read_junit(path: Path) -> List[Case]:
    """The rows of a JUnit report the host wrote."""
    cases: List[Case] = []
    root = ElementTree.parse(path).getroot()
    for suite in root.iter("testsuite"):
        for case in suite.iter("testcase"):
            outcome, message = "passed", ""
            for kind in ("failure", "error", "skipped"):
                child = case.find(kind)
                if child is not None:
                    outcome = "failed" if kind == "failure" else kind
                    message = child.get("message") or (child.text or "")
                    break
            cases.append(Case(suite.get("name", ""), case.get("name", ""), outcome, message))
    return cases


@dataclass
class HostResult:
    """What a host run ended with."""

    returncode: int
    stdout: str
    stderr: str
    cases: List[Case] = field(default_factory=list)
    coverage: Optional[Dict[str, Any]] = None
    junit_path: Optional[Path] = None
    coverage_path: Optional[Path] = None
    screenshots: List[Path] = field(default_factory=list)

    @property
    def failures(self) -> List[Case]:
        """The expectations that failed, errors included."""
        return [c for c in self.cases if c.outcome in ("failed", "error")]

    @property
    def passed(self) -> bool:
        """Exit code 0 and no expectation failed."""
        return self.returncode == 0 and not self.failures

    def describe(self) -> str:
        """Why the run did not pass, in the host's own words."""
        if self.returncode < 0:
            status = "was killed by signal %d" % -self.returncode
        else:
            status = "exited with %d" % self.returncode
        lines = ["hmi-host %s" % status]
        for case in self.failures:
            lines.append("  %s: %s" % (case.name, case.message))
        not_run = [c for c in self.cases if c.outcome == "skipped"]
        for case in not_run:
            lines.append("  %s: not run (%s)" % (case.name, case.message))
        if len(lines) == 1:
            tail = [l for l in self.stderr.splitlines() if l.startswith("hmi-host:")]
            lines.extend("  " + l for l in tail[-5:])
        return "\n".join(lines)


class Host(Client):
    """hmi-host started offscreen with a private control socket.

    By default it runs on the virtual clock (``virtual_time=False`` for real
    time) and writes its JUnit report into `workdir`; with `coverage` also
    its interface coverage. `scenario`, `qml` and `args` go to the host as
    ``--scenario``, ``--qml`` and further options. As a context manager it
    quits the host at the end; ``close()`` does the same and returns the
    HostResult (also kept as ``result``). Without a `workdir` the files live
    in a temporary folder that is removed when the host has ended; what they
    said stays in the result.
    """

    def __init__(
        self,
        host: Optional[PathLike] = None,
        *,
        scenario: Optional[PathLike] = None,
        qml: Optional[PathLike] = None,
        args: Sequence[str] = (),
        virtual_time: bool = True,
        coverage: bool = False,
        workdir: Optional[PathLike] = None,
        timeout: float = 60.0,
        start_timeout: float = 30.0,
        env: Optional[Mapping[str, str]] = None,
    ) -> None:
        self.program = find_host(host)
        self.result: Optional[HostResult] = None
        self._temp: Optional[tempfile.TemporaryDirectory] = None
        if workdir is None:
            self._temp = tempfile.TemporaryDirectory(prefix="acctrl-")
            workdir = self._temp.name
        self.workdir = Path(workdir)
        self.workdir.mkdir(parents=True, exist_ok=True)
        # A socket's path is limited to about 100 bytes, and a test's folder
        # may be deeper: the socket gets a short private folder of its own.
        self._socket_dir = tempfile.mkdtemp(prefix="acctrl-ctl-")
        control = os.path.join(self._socket_dir, "control")
        self.junit_path = self.workdir / "junit.xml"
        self.coverage_path = self.workdir / "coverage.json" if coverage else None
        shots = self.workdir / "screenshots"
        shots.mkdir(exist_ok=True)
        self.argv = [
            str(self.program), "--offscreen", "--control", control,
            "--trace-format", "json", "--junit", str(self.junit_path),
            "--screenshot-dir", str(shots),
        ]
        if virtual_time:
            self.argv.append("--virtual-time")
        if self.coverage_path is not None:
            self.argv += ["--coverage", str(self.coverage_path)]
        if scenario is not None:
            self.argv += ["--scenario", os.fspath(scenario)]
        if qml is not None:
            self.argv += ["--qml", os.fspath(qml)]
        self.argv += list(args)
        self._stdout = open(self.workdir / "stdout.txt", "w+b")
        self._stderr = open(self.workdir / "stderr.txt", "w+b")
        self.process = subprocess.Popen(
            self.argv, stdin=subprocess.DEVNULL, stdout=self._stdout, stderr=self._stderr,
            env=dict(env) if env is not None else None,
        )
        try:
            self._wait_for_socket(control, timeout, start_timeout, shots)
        except BaseException:
            self._end(kill=True)
            raise

    def _wait_for_socket(self, control: str, timeout: float, start_timeout: float,
                         shots: Path) -> None:
        deadline = time.monotonic() + start_timeout
        while True:
            if self.process.poll() is not None:
                result = self._collect()
                raise HostError(
                    "hmi-host ended before it listened (exit %d): %s"
                    % (result.returncode, result.stderr.strip() or "no message")
                )
            if os.path.exists(control):
                try:
                    super().__init__(control, timeout=timeout, screenshot_dir=shots)
                    return
                except HostError:
                    pass
            if time.monotonic() > deadline:
                raise HostError(
                    "hmi-host did not listen on %s within %g s" % (control, start_timeout)
                )
            time.sleep(0.01)

    @property
    def stderr(self) -> str:
        """What the host has written on its standard error so far."""
        if self.result is not None:
            return self.result.stderr
        self._stderr.flush()
        return (self.workdir / "stderr.txt").read_text("utf-8", errors="replace")

    def __enter__(self) -> "Host":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def close(self, timeout: float = 30.0) -> HostResult:  # type: ignore[override]
        """Quits the host and returns what it reported; ends it by force only
        when it has not ended `timeout` seconds after ``quit``."""
        if self.result is not None:
            return self.result
        if self.process.poll() is None and self.connected:
            self.quit()
        return self._end(timeout=timeout)

    def _end(self, kill: bool = False, timeout: float = 30.0) -> HostResult:
        self._disconnect()
        if kill and self.process.poll() is None:
            self.process.kill()
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        result = self._collect()
        self.result = result
        self._stdout.close()
        self._stderr.close()
        shutil.rmtree(self._socket_dir, ignore_errors=True)
        if self._temp is not None:
            self._temp.cleanup()
            result.junit_path = result.coverage_path = None
            result.screenshots = []
        return result

    def _collect(self) -> HostResult:
        for f in (self._stdout, self._stderr):
            f.flush()
        read = lambda name: (self.workdir / name).read_text("utf-8", errors="replace")
        result = HostResult(self.process.returncode if self.process.returncode is not None
                            else -9, read("stdout.txt"), read("stderr.txt"))
        if self.junit_path.is_file():
            try:
                result.cases = read_junit(self.junit_path)
                result.junit_path = self.junit_path
            except ElementTree.ParseError as e:
                result.stderr += "\nacctrl: the JUnit report %s is no XML: %s\n" % (
                    self.junit_path, e)
        if self.coverage_path is not None and self.coverage_path.is_file():
            result.coverage = json.loads(self.coverage_path.read_text("utf-8"))
            result.coverage_path = self.coverage_path
        result.screenshots = sorted((self.workdir / "screenshots").glob("*.png"))
        return result
