import QtQuick 2.15
import QtTest 1.15
import AcCtrl.Testing 1.0
import "../.."

// A tap on the climate header opens the page of its zone, through the
// controller's hit test and page rules, and nothing else.
Item {
    id: root
    width: 800; height: 380

    Component { id: climateScreen; ClimateScreen {} }

    ScreenTestCase {
        name: "ClimateHeader"
        property var screen: null

        readonly property var pages: ({
            adjustment: "climate.adjustment", driverTemp: "climate.driverTempPage",
            passengerTemp: "climate.passengerTempPage", driverSeat: "climate.driverSeatPage",
            passengerSeat: "climate.passengerSeatPage"
        })

        function init() {
            closePages()
            screen = createTemporaryObject(climateScreen, root)
            verify(screen !== null)
            for (var p in pages)
                verify(!named(screen, pages[p]).visible, pages[p] + " shown at the start")
        }
        function cleanup() { closePages() }

        // Points in the header's own 400 x 350 units, one inside each zone.
        function test_tap_data() {
            return [
                { tag: "top zone", x: 200, y: 40, page: "adjustment" },
                { tag: "upper left", x: 20, y: 100, page: "driverTemp" },
                { tag: "lower left", x: 20, y: 250, page: "driverSeat" },
                { tag: "upper right", x: 380, y: 100, page: "passengerTemp" },
                { tag: "lower right", x: 380, y: 250, page: "passengerSeat" },
                { tag: "centre", x: 200, y: 175, page: "adjustment" },
                { tag: "bottom triangle", x: 200, y: 320, page: "" }
            ]
        }
        function test_tap(data) {
            var header = named(screen, "climate.header")
            mouseClick(header, data.x * header.width / 400, data.y * header.height / 350)
            for (var p in pages) {
                var open = p === data.page
                tryCompare(named(screen, pages[p]), "visible", open, 1000, pages[p])
                compare(acCtrl[pageStatus[p][0]](), open ? 0 : 1, p + " page status")
            }
        }

        // Two taps: the second zone's page follows the page rules. (The
        // adjustment page covers the header, so it is not among the first.)
        function test_secondTap_data() {
            return [
                { tag: "one temperature page at a time", first: [20, 100], second: [380, 100],
                  open: ["passengerTemp"] },
                { tag: "a seat page closes a temperature page", first: [20, 100],
                  second: [380, 250], open: ["passengerSeat"] },
                { tag: "a temperature page closes a seat page", first: [20, 250],
                  second: [380, 100], open: ["passengerTemp"] },
                { tag: "the same zone closes its page", first: [20, 250], second: [20, 250],
                  open: [] }
            ]
        }
        function test_secondTap(data) {
            var header = named(screen, "climate.header")
            mouseClick(header, data.first[0] * header.width / 400, data.first[1] * header.height / 350)
            wait(50)
            mouseClick(header, data.second[0] * header.width / 400, data.second[1] * header.height / 350)
            for (var p in pages) {
                var open = data.open.indexOf(p) >= 0
                tryCompare(named(screen, pages[p]), "visible", open, 1000, pages[p])
                compare(acCtrl[pageStatus[p][0]](), open ? 0 : 1, p + " page status")
            }
        }
    }
}
