import QtQuick 2.15
import QtTest 1.15

// Two cases that run as the file loads: Qt Quick Test counts the file as done
// after the first, so when the second is interrupted nothing is left to take
// its failure. tst_quicktest_runner expects the runner to fail the run itself.
// (Qt completes, and so runs, the last of them first.)
Item {
    TestCase {
        name: "Counted"
        function test_loop() { for (;;) {} }
    }
    TestCase {
        name: "First"
        function test_done() { verify(true) }
    }
}
