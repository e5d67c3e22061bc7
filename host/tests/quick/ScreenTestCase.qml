import QtQuick 2.15
import QtTest 1.15

// A test case for one screen of the HMI: finds items by objectName (the tests
// stay valid when the layout changes) and closes the climate pages between tests.
TestCase {
    id: testCase
    when: windowShown

    // The first item named name under item, walking the visual tree.
    function item(root, name) {
        if (root === null || root === undefined)
            return null
        if (root.objectName === name)
            return root
        var kids = root.children
        for (var i = 0; i < kids.length; ++i) {
            var found = item(kids[i], name)
            if (found !== null)
                return found
        }
        return null
    }
    function named(root, name) {
        var found = item(root, name)
        verify(found !== null, "no item named '" + name + "'")
        return found
    }

    // Runs vehicle command lines and fails on the first that does not run.
    function drive(lines) {
        for (var i = 0; i < lines.length; ++i) {
            var error = vehicle.command(lines[i])
            verify(error === "", lines[i] + ": " + error)
        }
    }

    readonly property var pageStatus: ({
        adjustment: ["getAdjustmentPageStatus", "setAdjustmentPageStatus"],
        driverTemp: ["getDriverTempPageStatus", "setDriverTempPageStatus"],
        passengerTemp: ["getPassengerTempPageStatus", "setPassengerTempPageStatus"],
        driverSeat: ["getDriverSeatPageStatus", "setDriverSeatPageStatus"],
        passengerSeat: ["getPassengerSeatPageStatus", "setPassengerSeatPageStatus"]
    })
    // Closes every open climate page through the controller and stops the timers.
    function closePages() {
        for (var page in pageStatus) {
            var calls = pageStatus[page]
            if (acCtrl[calls[0]]() === 0)
                acCtrl[calls[1]]()
        }
        acCtrl.acAdjustMentbtnTimerstop()
        acCtrl.acDriverTempTimerstop()
        acCtrl.acPassengerTimerstop()
        for (page in pageStatus)
            compare(acCtrl[pageStatus[page][0]](), 1, page + " page still open")
    }
}
