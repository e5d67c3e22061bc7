import QtQuick 2.15
import QtTest 1.15

// Test functions that never return, each started on its own by name:
// tst_quicktest_runner expects the runner's time limit to fail them.
TestCase {
    name: "Hangs"
    when: windowShown

    QtObject { id: never; property int value: 0 }

    function test_done() { verify(true) }
    function test_wait() { wait(600000) }
    function test_tryCompare() { tryCompare(never, "value", 1, 600000) }
    function test_loop() { for (;;) {} }
    function test_sleep() { sleep(600000) } // in C++, letting nothing through
    function test_rows_data() { return [ { tag: "quick", ms: 1 }, { tag: "slow", ms: 600000 } ] }
    function test_rows(data) { wait(data.ms) }
    // Together longer than the limit the test gives, each row well within it.
    function test_eachRow_data() { return [ { tag: "a" }, { tag: "b" }, { tag: "c" } ] }
    function test_eachRow() { wait(400) }
}
