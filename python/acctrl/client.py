"""A client of hmi-host's control socket.

The host reads one command line at a time and answers it with any data lines
(the JSON of ``dump``) and then one status line, ``ok`` or ``error: MESSAGE``.
After ``trace on`` it also sends every trace line as ``trace: LINE``, between
answers. This module speaks exactly that and nothing more: every command is
the host's own, so a command added to the host's table works here unchanged.
"""

from __future__ import annotations

import json
import os
import select
import socket
import time
from collections import deque
from decimal import Decimal, InvalidOperation
from pathlib import Path
from typing import Any, Deque, Iterator, List, Optional, Union

# The longest line the host takes (64 KiB without its end).
MAX_LINE = 64 * 1024


class Error(Exception):
    """Anything this package reports."""


class HostError(Error):
    """The host cannot be started, reached, or went away."""


class CommandError(Error):
    """The host answered a command with ``error: MESSAGE``.

    ``message`` is the host's own text, ``line`` the command that got it.
    """

    def __init__(self, line: str, message: str) -> None:
        super().__init__(message)
        self.line = line
        self.message = message


class ExpectationFailed(CommandError, AssertionError):
    """An ``expect`` did not hold; also an AssertionError, as pytest shows it."""


def socket_path(name_or_path: Union[str, os.PathLike]) -> str:
    """Where a control socket lives, as hmi-host and hmi-ctl resolve it: a
    path with a slash as given, a bare name in $XDG_RUNTIME_DIR, or without
    one in the user's private runtime folder in the temporary folder."""
    text = os.fspath(name_or_path)
    if "/" in text:
        return text
    runtime = os.environ.get("XDG_RUNTIME_DIR") or os.path.join(
        os.environ.get("TMPDIR") or "/tmp", "hmi-host-runtime-%d" % os.getuid()
    )
    return os.path.join(runtime, text)


def _seconds(value: Union[int, float, str, Decimal]) -> str:
    """A time as the host reads it: plain decimal digits, never 1e-05."""
    try:
        number = Decimal(str(value))
    except InvalidOperation:
        raise ValueError("not a time in seconds: %r" % (value,)) from None
    if not number.is_finite():
        raise ValueError("not a time in seconds: %r" % (value,))
    text = format(number, "f")
    return text.rstrip("0").rstrip(".") if "." in text else text


def _is_expect(line: str) -> bool:
    words = line.split(None, 1)
    return bool(words) and words[0].lower() == "expect"


def _record(text: str) -> dict:
    """One trace line as a record: the host's JSON object, or for a host
    that traces as text, ``{"text": LINE}``."""
    if text.startswith("{"):
        try:
            value = json.loads(text)
        except ValueError:
            pass
        else:
            if isinstance(value, dict):
                return value
    return {"text": text}


class Trace:
    """The trace records the host sends while it is on.

    Iterating yields every record that has arrived so far, oldest first, and
    then stops; records keep arriving while commands run, so iterate again
    later for more. ``close()`` (or leaving a ``with`` block) turns it off.
    """

    def __init__(self, client: "Client") -> None:
        self._client = client

    def __iter__(self) -> Iterator[dict]:
        self._client._read_pending()
        lines = self._client._trace_lines
        while lines:
            yield _record(lines.popleft())

    def records(self) -> List[dict]:
        """What ``list(trace)`` gives."""
        return list(self)

    def close(self) -> None:
        self._client._trace_off()

    def __enter__(self) -> "Trace":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


class Client:
    """A connection to a running hmi-host's control socket.

    ``timeout`` bounds the wait for each answer, in seconds (an ``expect``
    waits for its own deadline first). ``screenshot_dir`` is the host's
    ``--screenshot-dir``, where ``screenshot()`` finds the pictures.
    """

    # Not connected until __init__ has connected.
    _sock: Optional[socket.socket] = None

    def __init__(
        self,
        name_or_path: Union[str, os.PathLike],
        timeout: float = 60.0,
        screenshot_dir: Optional[Union[str, os.PathLike]] = None,
    ) -> None:
        self.path = socket_path(name_or_path)
        self.timeout = timeout
        self.screenshot_dir = Path(screenshot_dir) if screenshot_dir is not None else None
        self._sock: Optional[socket.socket] = None
        self._buffer = b""
        self._trace_lines: Deque[str] = deque()
        self._tracing = False
        self._connect()

    # --- the connection ---------------------------------------------------
    def _connect(self) -> None:
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(self.path)
        except OSError as e:
            sock.close()
            raise HostError(
                "cannot reach hmi-host at %s: %s" % (self.path, e.strerror or e)
            ) from None
        self._sock = sock

    @property
    def connected(self) -> bool:
        return self._sock is not None

    def close(self) -> None:
        """Closes the connection; the host runs on."""
        self._disconnect()

    def _disconnect(self) -> None:
        if self._sock is not None:
            self._sock.close()
            self._sock = None

    def __enter__(self) -> "Client":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def _lost(self, why: str) -> HostError:
        self._disconnect()
        return HostError(why)

    def _next_line(self, deadline: Optional[float]) -> str:
        """The next line the host sent, waiting until `deadline` at most."""
        while b"\n" not in self._buffer:
            if self._sock is None:
                raise HostError("not connected to hmi-host")
            if deadline is not None:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise self._lost("hmi-host did not answer within %g s" % self.timeout)
                self._sock.settimeout(left)
            else:
                self._sock.settimeout(None)
            try:
                chunk = self._sock.recv(65536)
            except socket.timeout:
                continue
            except OSError as e:
                raise self._lost("lost hmi-host: %s" % (e.strerror or e)) from None
            if not chunk:
                raise self._lost("hmi-host closed the connection")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return line.decode("utf-8", errors="replace")

    def _read_pending(self) -> None:
        """Takes in the trace lines that arrived between answers."""
        while self._sock is not None:
            readable, _, _ = select.select([self._sock], [], [], 0)
            if not readable:
                break
            try:
                chunk = self._sock.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                self._disconnect()
                break
            self._buffer += chunk
        while b"\n" in self._buffer:
            line, self._buffer = self._buffer.split(b"\n", 1)
            text = line.decode("utf-8", errors="replace")
            if text.startswith("trace: "):
                self._trace_lines.append(text[7:])

    # --- commands -----------------------------------------------------------
    def send(self, line: str, timeout: Optional[float] = None) -> str:
        """Sends one command line and returns its answer's data lines (joined
        by newlines; empty for a bare ``ok``). An ``error: …`` answer raises
        CommandError (ExpectationFailed for an ``expect``) with the host's
        message."""
        if "\n" in line or "\r" in line:
            raise ValueError("one command line at a time, without line ends: %r" % line)
        data = line.encode("utf-8")
        if len(data) > MAX_LINE:
            raise ValueError("a command line holds at most %d bytes" % MAX_LINE)
        if self._sock is None:
            raise HostError("not connected to hmi-host")
        try:
            self._sock.settimeout(self.timeout)
            self._sock.sendall(data + b"\n")
        except OSError as e:
            raise self._lost("cannot send to hmi-host: %s" % (e.strerror or e)) from None
        wait = self.timeout if timeout is None else timeout
        deadline = None if wait is None else time.monotonic() + wait
        answer: List[str] = []
        while True:
            text = self._next_line(deadline)
            if text == "ok":
                return "\n".join(answer)
            if text.startswith("error: "):
                kind = ExpectationFailed if _is_expect(line) else CommandError
                raise kind(line, text[7:])
            if text.startswith("trace: "):
                self._trace_lines.append(text[7:])
            else:
                answer.append(text)

    def expect(self, text: str, timeout: Optional[float] = None) -> None:
        """``expect TEXT``: returns once it holds, raises ExpectationFailed
        with the host's message when it does not."""
        words = text.split(None, 1)
        if words and words[0].lower() == "expect":
            text = words[1] if len(words) > 1 else ""
        self.send("expect " + text, timeout)

    def advance(self, seconds: Union[int, float, str, Decimal]) -> None:
        """Moves the virtual clock on (hosts started with --virtual-time)."""
        self.send("advance " + _seconds(seconds))

    def settle(self) -> None:
        """Runs what is due now on the virtual clock, without moving it."""
        self.send("settle")

    def dump(self) -> dict:
        """The host's state as ``--dump-state`` writes it."""
        text = self.send("dump")
        try:
            return json.loads(text)
        except ValueError:
            raise HostError("hmi-host's dump is no JSON: %r" % text[:200]) from None

    def screenshot(self, name: str, what: Optional[str] = None) -> Path:
        """Writes NAME.png (the window, or ``display``/``window``) and
        returns its path."""
        if self.screenshot_dir is None:
            raise HostError(
                "no screenshot folder known: start the host with --screenshot-dir "
                "and give it as screenshot_dir"
            )
        self.send("screenshot " + name + (" " + what if what else ""))
        path = self.screenshot_dir / (name + ".png")
        if not path.is_file():
            raise HostError("hmi-host answered ok but wrote no %s" % path)
        return path

    def trace(self) -> Trace:
        """Turns the trace on and returns its records as they arrive."""
        if not self._tracing:
            self.send("trace on")
            self._tracing = True
        return Trace(self)

    def _trace_off(self) -> None:
        if self._tracing and self._sock is not None:
            self.send("trace off")
        self._tracing = False

    def quit(self) -> None:
        """Ends the host."""
        try:
            self.send("quit")
        except HostError:
            pass  # it may close the connection before its answer is read
        self._disconnect()


def connect(
    name_or_path: Union[str, os.PathLike],
    timeout: float = 60.0,
    screenshot_dir: Optional[Union[str, os.PathLike]] = None,
) -> Client:
    """Connects to a host someone else started with ``--control NAME``."""
    return Client(name_or_path, timeout=timeout, screenshot_dir=screenshot_dir)
