"""The pytest plug-in, run as a user runs it: pytest in a fresh process that
finds the plug-in through its entry point, with no conftest."""

import pytest


def run(pytester, source, *args):
    pytester.makepyfile(test_screen=source)
    return pytester.runpytest_subprocess("-p", "no:cacheprovider", *args)


def test_the_fixture_gives_a_started_host(pytester):
    result = run(pytester, """
        def test_reverse(hmi):
            hmi.send("reverse on")
            hmi.advance(0.5)
            hmi.expect("screen camera")
            assert hmi.dump()["vehicle"]["reverse"] is True
    """)
    result.assert_outcomes(passed=1)


def test_a_wrong_expectation_fails_with_the_hosts_message(pytester):
    result = run(pytester, """
        def test_blower(hmi):
            hmi.expect("iBlowerStatus 9 within 0.1")
    """)
    result.assert_outcomes(failed=1)
    result.stdout.fnmatch_lines([
        "*ExpectationFailed: expected iBlowerStatus 9 within 0.1 s, got 3*",
        "*hmi-host stderr*",
        "*[[]HMI[]][[]LOG_ERR[]]*",
    ])


def test_a_failure_the_test_swallowed_still_fails_it(pytester):
    result = run(pytester, """
        import acctrl
        def test_blower(hmi):
            try:
                hmi.expect("iBlowerStatus 9 within 0.1")
            except acctrl.ExpectationFailed:
                pass
    """)
    result.assert_outcomes(failed=1)
    result.stdout.fnmatch_lines([
        "*hmi-host exited with 1*",
        "*expect iBlowerStatus 9*: expected iBlowerStatus 9 within 0.1 s, got 3*",
    ])


def test_a_scenarios_failed_expectation_fails_the_test(pytester):
    pytester.makefile(".scn", approach="+0.1 pdc rear on\n+0 expect iBlowerStatus 9 within 0.2\n")
    result = run(pytester, """
        import pytest

        @pytest.mark.hmi(scenario="approach.scn")
        def test_approach(hmi):
            hmi.advance(1)
    """)
    result.assert_outcomes(failed=1)
    result.stdout.fnmatch_lines([
        "*hmi-host exited with 1*",
        "*expected iBlowerStatus 9 within 0.2 s, got 3*",
    ])


def test_screenshots_are_named_in_a_failed_report(pytester):
    result = run(pytester, """
        def test_shot(hmi):
            hmi.screenshot("before")
            assert False, "the test's own failure"
    """, "--junit-xml=report.xml")
    result.assert_outcomes(failed=1)
    result.stdout.fnmatch_lines(["*hmi-host screenshots*", "*screenshots/before.png*"])
    report = (pytester.path / "report.xml").read_text()
    assert 'name="screenshot"' in report and "before.png" in report


def test_the_marker_starts_the_host_as_asked(pytester):
    result = run(pytester, """
        import acctrl, pytest

        @pytest.mark.hmi(real_time=True)
        def test_real_time(hmi):
            with pytest.raises(acctrl.CommandError, match="--virtual-time"):
                hmi.advance(1)

        @pytest.mark.hmi(args=["--fail-attach", "video"])
        def test_arguments(hmi):
            hmi.expect("error *m_app_v4l = 0* within 0")

        def test_virtual_time_by_default(hmi):
            hmi.advance(1)
    """)
    result.assert_outcomes(passed=3)


def test_options_for_every_host(pytester):
    result = run(pytester, """
        import pytest

        def test_from_the_command_line(hmi):
            hmi.expect("error *m_app_v4l = 0* within 0")

        @pytest.mark.hmi(args=["--fail-attach", "common"])
        def test_and_from_the_marker(hmi):
            hmi.expect("error *m_app_v4l = 0* within 0")
            hmi.expect("error *m_AppCommon = 0* within 0")
    """, "--acctrl-arg=--fail-attach=video")
    result.assert_outcomes(passed=2)


def test_a_bad_marker_option_is_named(pytester):
    result = run(pytester, """
        import pytest
        @pytest.mark.hmi(realtime=True)
        def test_it(hmi):
            pass
    """)
    result.assert_outcomes(errors=1)
    result.stdout.fnmatch_lines(["*@pytest.mark.hmi takes*not realtime*"])


@pytest.mark.parametrize("how", ["option", "environment"])
def test_the_host_comes_from_the_option_or_the_environment(pytester, monkeypatch, how):
    source = """
        def test_it(hmi):
            pass
    """
    if how == "option":
        result = run(pytester, source, "--acctrl-host", "/nonexistent/hmi-host")
    else:
        monkeypatch.setenv("ACCTRL_HOST", "/nonexistent/hmi-host")
        result = run(pytester, source)
    result.assert_outcomes(errors=1)
    result.stdout.fnmatch_lines(["*HostError: the hmi-host * is no program: /nonexistent/hmi-host*"])
