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

    // --- arguments -----------------------------------------------------------

    // A helper called with a wrong argument fails the calling test, naming
    // itself and the argument: a wrong call that went through would check
    // nothing and pass. (The underscore keeps these out of the way of a
    // test's own functions, which would replace them.)
    function _argumentsHold(cond, helper, what) {
        if (!cond)
            fail(helper + "(): " + what)
    }
    function _described(value) {
        if (value === null || value === undefined)
            return String(value)
        if (typeof value === "string")
            return "the string '" + value + "'"
        if (Array.isArray(value))
            return value.length === 0 ? "an empty list" : "a list"
        if (_isItem(value))
            return "an Item"
        if (typeof value === "object" && "objectName" in value)
            return "an object that is no Item"
        if (typeof value === "object")
            return Object.keys(value).length === 0 ? "an empty object" : "an object"
        return "the " + typeof value + " " + String(value)
    }
    function _isItem(value) {
        return value !== null && typeof value === "object" && typeof value.mapToItem === "function"
    }
    function _isNumber(value) { return typeof value === "number" && isFinite(value) }
    function _needsItem(value, helper, what) {
        _argumentsHold(_isItem(value), helper, what + " must be an Item, not " + _described(value))
    }
    function _needsName(value, helper) {
        _argumentsHold(typeof value === "string" && value !== "", helper,
                      "name must be an objectName, not " + _described(value))
    }
    function _needsPoint(x, y, helper) {
        _argumentsHold(_isNumber(x) && _isNumber(y), helper,
                      "x and y must be numbers, not " + _described(x) + " and " + _described(y))
    }
    function _needsShown(value, helper) {
        _argumentsHold(value.Window.window !== null, helper, "the item is in no window")
    }
    function _needsNoArguments(args, helper) {
        _argumentsHold(args.length === 0, helper, "takes no arguments, got " + args.length)
    }

    // --- items ---------------------------------------------------------------

    // The first item named name under root, walking the visual tree (items of
    // a Repeater or a Loader need not be QObject children of what shows them).
    function item(root, name) {
        _needsItem(root, "item", "root")
        _needsName(name, "item")
        return _findItem(root, name)
    }
    function _findItem(root, name) {
        if (root.objectName === name)
            return root
        var kids = root.children
        for (var i = 0; i < kids.length; ++i) {
            var found = _findItem(kids[i], name)
            if (found !== null)
                return found
        }
        return null
    }
    // As item(), and the test fails when there is none.
    function named(root, name) {
        _needsItem(root, "named", "root")
        _needsName(name, "named")
        var found = _findItem(root, name)
        verify(found !== null, "no item named '" + name + "'")
        return found
    }
    // A click on the item named name, at x, y of it (its centre without them).
    function tap(root, name, x, y) {
        _needsItem(root, "tap", "root")
        _needsName(name, "tap")
        if (x !== undefined || y !== undefined)
            _needsPoint(x, y, "tap")
        var target = named(root, name)
        mouseClick(target, x, y)
        return target
    }

    // A screen of the folder given to the runner (--screens, or the tests'
    // own folder), created for this test and destroyed after it.
    function createScreen(file, parent, properties) {
        _argumentsHold(typeof file === "string" && file !== "", "createScreen",
                      "file must be a file name, not " + _described(file))
        _argumentsHold(parent === undefined || parent === null || _isItem(parent), "createScreen",
                      "parent must be an Item, not " + _described(parent))
        _argumentsHold(properties === undefined ||
                      (properties !== null && typeof properties === "object" &&
                       !Array.isArray(properties)), "createScreen",
                      "properties must be an object of property values, not " +
                      _described(properties))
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
        _needsItem(item, "waitFrame", "item")
        _needsShown(item, "waitFrame")
        var window = item.Window.window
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
        _argumentsHold(Array.isArray(lines) && lines.length > 0, "drive",
                      "lines must be a command line or a list of them, not " + _described(lines))
        for (var i = 0; i < lines.length; ++i)
            _argumentsHold(typeof lines[i] === "string" && lines[i].trim() !== "", "drive",
                          "line " + (i + 1) + " must be a command line, not " +
                          _described(lines[i]))
        for (i = 0; i < lines.length; ++i) {
            var error = vehicle.command(lines[i])
            verify(error === "", lines[i] + ": " + error)
        }
    }
    // The vehicle's state: climate, seat, pdcFront, sensorLevel, reverse, ...
    function vehicleState() {
        _needsNoArguments(arguments, "vehicleState")
        return vehicle.state()
    }
    // The payloads the plug-in sent under opcode since the last clearRecords(),
    // oldest first, each a list of byte values.
    function sent(opcode) {
        _argumentsHold(typeof opcode === "number" && Number.isInteger(opcode) && opcode >= 0,
                      "sent", "opcode must be a whole number from 0 up, not " +
                      _described(opcode))
        return vehicle.sent(opcode)
    }
    function clearRecords() {
        _needsNoArguments(arguments, "clearRecords")
        vehicle.clearRecords()
    }

    // --- pixels --------------------------------------------------------------

    // The colour ("#rrggbb") item shows at x, y of it ("" outside the window).
    function colourAt(item, x, y) {
        _needsItem(item, "colourAt", "item")
        _needsPoint(x, y, "colourAt")
        _needsShown(item, "colourAt")
        return pixels.colourAt(item, x, y)
    }
    // How many pixels of each named colour ({name: "#rrggbb"}) each quarter of
    // item shows: {topLeft: {name: n}, topRight, bottomLeft, bottomRight}.
    function coloursByQuarter(item, colours) {
        _needsItem(item, "coloursByQuarter", "item")
        _needsShown(item, "coloursByQuarter")
        _argumentsHold(colours !== null && typeof colours === "object" &&
                      !Array.isArray(colours) && Object.keys(colours).length > 0,
                      "coloursByQuarter",
                      "colours must be an object of names and colours, not " + _described(colours))
        for (var name in colours)
            _argumentsHold(typeof colours[name] === "string" && pixels.isColour(colours[name]),
                          "coloursByQuarter", "colour '" + name + "' must be a colour such as " +
                          "\"#rrggbb\", not " + _described(colours[name]))
        return pixels.coloursByQuarter(item, colours)
    }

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
        _needsNoArguments(arguments, "closePages")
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
