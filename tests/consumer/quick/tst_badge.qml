import QtQuick 2.15
import AcCtrl.Testing 1.0

// The badge follows the gear through the real plug-in and the simulated vehicle.
Item {
    id: root
    width: 400; height: 200

    ScreenTestCase {
        name: "Badge"

        function test_gear_data() {
            return [
                { tag: "reverse", line: "reverse on", text: "R", colour: "#c03030" },
                { tag: "drive", line: "reverse off", text: "D", colour: "#203040" }
            ]
        }
        function test_gear(data) {
            var badge = createScreen("ReverseBadge.qml", root)
            drive(data.line)
            tryCompare(named(badge, "badge.text"), "text", data.text, 2000)
            compare(vehicleState().reverse, data.line === "reverse on")
            waitFrame(badge)
            compare(colourAt(badge, 5, 5), data.colour)
        }
    }
}
