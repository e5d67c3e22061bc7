import QtQuick 2.15
import AcCtrl.Testing 1.0

// Deliberately wrong: each row calls a helper of AcCtrl.Testing with a wrong
// argument, and each must fail with the helper's own message.
// tst_quicktest_runner runs it and expects exactly these failures.
Item {
    id: root
    width: 200; height: 100

    Rectangle { id: shown; width: 20; height: 20; color: "#ff0000" }
    QtObject { id: plain }
    Component { id: loose; Item {} }

    ScreenTestCase {
        name: "WrongArguments"

        function test_call_data() {
            return [
                { tag: "drive a number", call: function() { drive(42) } },
                { tag: "drive nothing", call: function() { drive() } },
                { tag: "drive no lines", call: function() { drive([]) } },
                { tag: "drive a number line", call: function() { drive(["reverse on", 7]) } },
                { tag: "item of null", call: function() { item(null, "x") } },
                { tag: "item by number", call: function() { item(root, 5) } },
                { tag: "named of undefined", call: function() { named(undefined, "x") } },
                { tag: "tap half a point", call: function() { tap(root, "x", 5) } },
                { tag: "screen by number", call: function() { createScreen(42) } },
                { tag: "screen in a string", call: function() { createScreen("A.qml", "root") } },
                { tag: "screen with a list", call: function() { createScreen("A.qml", root, [1]) } },
                { tag: "waitFrame on no item", call: function() { waitFrame(plain) } },
                { tag: "sent by string", call: function() { sent("1882") } },
                { tag: "sent by fraction", call: function() { sent(1.5) } },
                { tag: "vehicleState with one", call: function() { vehicleState(1) } },
                { tag: "clearRecords with one", call: function() { clearRecords("all") } },
                { tag: "closePages with one", call: function() { closePages(true) } },
                { tag: "colourAt of null", call: function() { colourAt(null, 0, 0) } },
                { tag: "colourAt by string", call: function() { colourAt(shown, "a", 0) } },
                { tag: "colourAt in no window", call: function() {
                    colourAt(createTemporaryObject(loose, null), 0, 0) } },
                { tag: "quarters of no item", call: function() { coloursByQuarter(plain, { r: "red" }) } },
                { tag: "quarters of nothing", call: function() { coloursByQuarter(shown, {}) } },
                { tag: "quarters of no colour", call: function() {
                    coloursByQuarter(shown, { r: "#ff00zz" }) } }
            ]
        }
        function test_call(data) {
            data.call()
        }
    }
}
