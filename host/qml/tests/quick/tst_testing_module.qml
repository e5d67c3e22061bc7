import QtQuick 2.15
import QtTest 1.15
import AcCtrl.Testing 1.0

// The helpers of AcCtrl.Testing themselves, as a screen's test uses them.
Item {
    id: root
    width: 400; height: 200

    Rectangle { anchors.fill: parent; color: "#000000" }
    Component { id: swatch; Rectangle { width: 40; height: 40 } }

    ScreenTestCase {
        name: "TestingModule"

        // Only vehicle lines run; the others say why not, and nothing crashes.
        function test_command_data() {
            return [
                { tag: "vehicle line", line: "clamp acc", runs: true },
                { tag: "host line", line: "show parking", runs: false },
                { tag: "expectation", line: "expect signal pdcOn within 1", runs: false },
                { tag: "unknown word", line: "warp 9", runs: false }
            ]
        }
        function test_command(data) {
            var error = vehicle.command(data.line)
            compare(error === "", data.runs, data.line + ": '" + error + "'")
        }

        // What drive() did, read back through vehicleState().
        function test_vehicleState_data() {
            return [
                { tag: "clamp off", line: "clamp off", key: "clampPower", value: 0 },
                { tag: "clamp crank", line: "clamp crank", key: "clampPower", value: 3 },
                { tag: "reverse on", line: "reverse on", key: "reverse", value: true },
                { tag: "reverse off", line: "reverse off", key: "reverse", value: false },
                // A list's element by the name the vehicle command gives it.
                { tag: "climate by name", line: "climate blower 5", key: "climate.blower", value: 5 },
                { tag: "connection by name", line: "conn rear fault", key: "connection.rear", value: 2 }
            ]
        }
        function test_vehicleState(data) {
            drive(data.line)
            compare(vehicleState()[data.key], data.value)
        }

        // A temperature write goes out in the climate command; clearRecords()
        // forgets it.
        function test_sentAndCleared() {
            clearRecords()
            acCtrl.iDriverTempStatus = 41
            var frames = sent(1882)
            compare(frames.length, 1)
            compare(frames[0][9], 41)
            clearRecords()
            compare(sent(1882).length, 0)
        }

        // The colour of a drawn rectangle, after a frame.
        function test_colourAt_data() {
            return [ { tag: "red", colour: "#ff0000" }, { tag: "teal", colour: "#123456" } ]
        }
        function test_colourAt(data) {
            var item = createTemporaryObject(swatch, root, { x: 100, y: 50, color: data.colour })
            waitFrame(item)
            compare(colourAt(item, 20, 20), data.colour)
            compare(colourAt(item, -50, 20), "#000000") // the background beside it
        }

        // A screen of the folder given to the runner, found by its name.
        function test_createScreen() {
            var screen = createScreen("ParkingScreen.qml", root)
            verify(item(screen, "parking.view") !== null)
            compare(item(screen, "no such item"), null)
        }
    }
}
