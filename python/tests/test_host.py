"""Starting a host, ending it and what it reports."""

import os
import stat

import pytest

import acctrl
from acctrl import host as host_module

PNG = b"\x89PNG\r\n\x1a\n"


def test_a_clean_run_passes(host_program):
    with acctrl.Host(host_program) as host:
        host.send("reverse on")
        host.expect("screen camera")
    assert host.result.returncode == 0
    assert host.result.passed
    assert [c.outcome for c in host.result.cases] == ["passed"]
    assert "[HMI][LOG_ERR]" in host.result.stderr


def test_a_failed_expectation_fails_the_run(host_program):
    with acctrl.Host(host_program) as host:
        with pytest.raises(acctrl.ExpectationFailed):
            host.expect("iBlowerStatus 9 within 0.1")
    result = host.result
    assert result.returncode == 1, result.describe()
    assert not result.passed
    assert [c.message for c in result.failures] == [
        "expected iBlowerStatus 9 within 0.1 s, got 3"]
    assert "got 3" in result.describe()


def test_outputs_stay_in_the_given_folder(host_program, tmp_path):
    with acctrl.Host(host_program, workdir=tmp_path, coverage=True) as host:
        shot = host.screenshot("start", "display")
        assert shot == tmp_path / "screenshots" / "start.png"
        assert shot.read_bytes()[:8] == PNG
    assert host.result.screenshots == [shot]
    assert host.result.junit_path == tmp_path / "junit.xml"
    assert "topics" in host.result.coverage
    assert host.result.coverage_path.is_file()


def test_a_temporary_folder_goes_with_the_host(host_program):
    with acctrl.Host(host_program, coverage=True) as host:
        host.expect("iBlowerStatus 3")
        folder = host.workdir
    assert not folder.exists()
    assert host.result.coverage is not None and host.result.cases


def test_real_time_has_no_advance(host_program):
    with acctrl.Host(host_program, virtual_time=False) as host:
        with pytest.raises(acctrl.CommandError, match="--virtual-time"):
            host.advance(1)
        host.expect("screen climate")


def test_a_host_that_does_not_start_says_why(host_program, tmp_path):
    with pytest.raises(acctrl.HostError, match="ended before it listened.*nothing.so"):
        acctrl.Host(host_program, args=["--plugin", str(tmp_path / "nothing.so")])


def test_close_ends_a_host_that_ignores_quit(host_program):
    host = acctrl.Host(host_program)
    host.process.kill()
    host.process.wait()
    result = host.close()
    assert result.returncode < 0 and "signal" in result.describe()
    assert host.close() is result


def _program(folder, name="hmi-host"):
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / name
    path.write_text("#!/bin/sh\n")
    path.chmod(path.stat().st_mode | stat.S_IXUSR)
    return path


def test_which_host_is_started(tmp_path, monkeypatch):
    given = _program(tmp_path / "given")
    from_env = _program(tmp_path / "env")
    installed = _program(tmp_path / "usr" / "bin")
    on_path = _program(tmp_path / "path")
    monkeypatch.setenv("PATH", str(on_path.parent))
    monkeypatch.setenv("ACCTRL_HOST", str(from_env))
    monkeypatch.setattr(host_module, "_installed_host", lambda: installed)
    assert acctrl.find_host(given) == given
    assert acctrl.find_host() == from_env
    monkeypatch.delenv("ACCTRL_HOST")
    assert acctrl.find_host() == installed
    monkeypatch.setattr(host_module, "_installed_host", lambda: tmp_path / "missing")
    assert acctrl.find_host() == on_path
    monkeypatch.setenv("PATH", str(tmp_path / "empty"))
    with pytest.raises(acctrl.HostError, match="cannot find hmi-host"):
        acctrl.find_host()
    with pytest.raises(acctrl.HostError, match="no program"):
        acctrl.find_host(tmp_path / "given")  # a folder


def test_the_installed_host_lies_where_the_package_says(tmp_path, monkeypatch):
    monkeypatch.setattr(host_module, "__file__",
                        str(tmp_path / "lib/python3/dist-packages/acctrl/host.py"))
    paths = type(os)("acctrl._paths")
    paths.HOST_FROM_PACKAGE = "../../../../bin/hmi-host"
    monkeypatch.setitem(__import__("sys").modules, "acctrl._paths", paths)
    assert host_module._installed_host() == tmp_path / "bin" / "hmi-host"
