import QtQuick 2.15
import QtTest 1.15

// A test function that never returns, registered with a time limit of 1 s:
// it must fail at that limit with the runner's message, long before CTest's.
TestCase {
    name: "Hang"
    function test_wait() { wait(600000) }
}
