import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15

// A test case for screens of the HMI, run by hmi-quicktest against the real
// plug-in (`acCtrl`) and the simulated vehicle. It finds items by objectName,
// so tests stay valid when the layout changes; taps them; waits for frames;
// drives and reads the vehicle; and reads the colours an item shows.
TestCase {
    id: testCase
    when: windowShown

    // --- items ---------------------------------------------------------------

    // The first item named name under root, walking the visual tree (items of
    // a Repeater or a Loader need not be QObject children of what shows them).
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
    // As item(), and the test fails when there is none.
    function named(root, name) {
        var found = item(root, name)
        verify(found !== null, "no item named '" + name + "'")
        return found
    }
    // A click on the item named name, at x, y of it (its centre without them).
    function tap(root, name, x, y) {
        var target = named(root, name)
        mouseClick(target, x, y)
        return target
    }

    // A screen of the folder given to the runner (--screens, or the tests'
    // own folder), created for this test and destroyed after it.
    function createScreen(file, parent, properties) {
        verify(screensFolder !== "", "hmi-quicktest was given no folder of screens")
        var component = Qt.createComponent(screensFolder + "/" + file)
        verify(component.status === Component.Ready,
               file + ": " + component.errorString())
        var screen = createTemporaryObject(component, parent, properties || {})
        verify(screen !== null, file + " could not be created")
        return screen
    }

    // Waits until the window of item has drawn one more frame.
    function waitFrame(item) {
        var window = item.Window.window
        verify(window !== null, "the item is in no window")
        var drawn = false
        var done = function() { drawn = true }
        window.frameSwapped.connect(done)
        window.update()
        tryVerify(function() { return drawn }, 5000, "no frame drawn")
        window.frameSwapped.disconnect(done)
    }

    // --- the vehicle ---------------------------------------------------------

    // Runs vehicle command lines of the host's command language ("sensor rlm
    // 25", "reverse on") and fails on the first that does not run.
    function drive(lines) {
        if (typeof lines === "string")
            lines = [lines]
        for (var i = 0; i < lines.length; ++i) {
            var error = vehicle.command(lines[i])
            verify(error === "", lines[i] + ": " + error)
        }
    }
    // The vehicle's state: climate, seat, pdcFront, sensorLevel, reverse, ...
    function vehicleState() { return vehicle.state() }
    // The payloads the plug-in sent under opcode since the last clearRecords(),
    // oldest first, each a list of byte values.
    function sent(opcode) { return vehicle.sent(opcode) }
    function clearRecords() { vehicle.clearRecords() }

    // --- pixels --------------------------------------------------------------

    // The colour ("#rrggbb") item shows at x, y of it.
    function colourAt(item, x, y) { return pixels.colourAt(item, x, y) }
    // How many pixels of each named colour ({name: "#rrggbb"}) each quarter of
    // item shows: {topLeft: {name: n}, topRight, bottomLeft, bottomRight}.
    function coloursByQuarter(item, colours) { return pixels.coloursByQuarter(item, colours) }

    // --- the climate pages ---------------------------------------------------

    readonly property var pageStatus: ({
        adjustment: ["getAdjustmentPageStatus", "setAdjustmentPageStatus"],
        driverTemp: ["getDriverTempPageStatus", "setDriverTempPageStatus"],
        passengerTemp: ["getPassengerTempPageStatus", "setPassengerTempPageStatus"],
        driverSeat: ["getDriverSeatPageStatus", "setDriverSeatPageStatus"],
        passengerSeat: ["getPassengerSeatPageStatus", "setPassengerSeatPageStatus"]
    })
    // Closes every open climate page through the controller and stops the
    // page timers, so that each test starts with all pages hidden.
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
