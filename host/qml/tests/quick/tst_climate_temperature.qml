import QtQuick 2.15
import QtTest 1.15
import AcCtrl.Testing 1.0
import "../.."

// A step on a temperature page shows the new value at once, sends it in the
// temperature's byte of the climate command (every other byte at its no-change
// fill value) and reads back what the climate unit made of it.
Item {
    id: root
    width: 800; height: 380

    Component { id: climateScreen; ClimateScreen {} }

    ScreenTestCase {
        name: "ClimateTemperature"
        property var screen: null

        // The climate command (opcode 1882): 25 bytes, no item asked to change.
        readonly property var fill: [1, 1, 15, 1, 15, 1, 1, 1, 1, 255, 255, 1, 1, 1, 1, 15, 15, 1,
                                     0, 0, 0, 0, 0, 0, 0]

        function init() {
            closePages()
            screen = createTemporaryObject(climateScreen, root)
            verify(screen !== null)
        }
        function cleanup() { closePages() }

        function test_step_data() {
            return [
                { tag: "driver up", driver: true, start: 40, button: "up", sent: 41 },
                { tag: "driver down", driver: true, start: 50, button: "down", sent: 49 },
                { tag: "driver up at the top", driver: true, start: 64, button: "up", sent: 64 },
                { tag: "passenger down", driver: false, start: 44, button: "down", sent: 43 },
                { tag: "passenger down at the bottom", driver: false, start: 32, button: "down",
                  sent: 32 },
                { tag: "passenger up", driver: false, start: 33, button: "up", sent: 34 }
            ]
        }
        function test_step(data) {
            var side = data.driver ? "driver" : "passenger"
            var property = data.driver ? "iDriverTempStatus" : "iPassengerTempStatus"
            var at = data.driver ? 9 : 10
            // The climate unit's own knob sets the start; the screen follows it.
            drive(["climate " + side + "temp " + data.start])
            tryCompare(acCtrl, property, data.start, 2000)
            tryCompare(screen, side + "Temp", data.start, 2000)

            // The header's upper zone of that side opens the page.
            var header = named(screen, "climate.header")
            mouseClick(header, (data.driver ? 20 : 380) * header.width / 400, 100 * header.height / 350)
            var page = named(screen, "climate." + side + "TempPage")
            tryCompare(page, "visible", true, 1000)

            clearRecords()
            mouseClick(named(page, side + "TempPage." + data.button))
            // Shown at once, before the unit has answered.
            compare(page.temp, data.sent, "the page shows the new value")

            var frames = sent(1882)
            compare(frames.length, 1, "one climate command")
            var want = fill.slice()
            want[at] = data.sent
            compare(frames[0], want)

            // The read-back half a second later confirms it.
            tryCompare(acCtrl, property, data.sent, 3000)
            compare(page.temp, data.sent)
        }
    }
}
