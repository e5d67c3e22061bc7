import QtQuick 2.15
import QtTest 1.15
import AcCtrl.Testing 1.0
import "../.."

// The parking view draws each corner's zone from its code: a code stands for a
// corner and a middle sensor level, each lit in the colour of its distance band
// (green far, yellow, orange, red nearest). Checked by the colours found in the
// corner's quarter of the view, not by pixel positions.
Item {
    id: root
    width: 800; height: 380

    Component { id: pdcView; PdcView { width: 320; height: 360 } }
    Component { id: parkingScreen; ParkingScreen {} }

    ScreenTestCase {
        name: "ParkingView"

        readonly property var bands: ({ green: Theme.good, yellow: Theme.warn,
                                        orange: Theme.orange, red: Theme.bad })

        // The band colours present in each quarter of item, as {A: [...], ...}.
        function bandsByQuarter(item) {
            var names = {}
            for (var b in bands)
                names[b] = String(bands[b])
            var counts = coloursByQuarter(item, names)
            var quarterOf = { A: "topLeft", B: "topRight", C: "bottomLeft", D: "bottomRight" }
            var out = {}
            for (var q in quarterOf) {
                var c = counts[quarterOf[q]]
                verify(c !== undefined, "nothing grabbed of " + item)
                out[q] = []
                for (b in bands)
                    if (c[b] > 40) // more than an edge's stray pixels
                        out[q].push(b)
            }
            return out
        }
        // want: the colours of each lit zone, {A: ["red"]}; the other zones show none.
        function expectColours(item, want) {
            var found = bandsByQuarter(item)
            for (var q in found) {
                var colours = want[q] === undefined ? [] : want[q].slice().sort()
                compare(found[q].sort().join(" "), colours.join(" "), "zone " + q)
            }
        }

        // Every code, in zone A and in zone D, the other zones at code 1 (nothing near).
        function test_codes_data() {
            var rows = [
                [1, []], [2, ["orange"]], [3, ["orange", "green"]], [4, ["orange", "yellow"]],
                [5, ["orange"]], [6, ["orange", "red"]], [7, ["red"]], [8, ["red", "green"]],
                [9, ["red", "yellow"]], [10, ["red", "orange"]], [11, ["red"]], [12, ["green"]],
                [13, ["yellow"]], [14, ["orange"]], [15, ["red"]]
            ]
            var data = []
            for (var i = 0; i < rows.length; ++i)
                for (var z of ["A", "D"])
                    data.push({ tag: "zone " + z + " code " + rows[i][0], zone: z, code: rows[i][0],
                                colours: rows[i][1] })
            return data
        }
        function test_codes(data) {
            var view = createTemporaryObject(pdcView, root, { frontState: 1, rearState: 1,
                                             zoneA: 1, zoneB: 1, zoneC: 1, zoneD: 1 })
            verify(view !== null)
            view["zone" + data.zone] = data.code
            waitForRendering(view)
            var want = {}
            want[data.zone] = data.colours
            expectColours(view, want)
        }

        // A side that is off draws none of its zones, whatever their codes.
        function test_sideOff_data() {
            return [ { tag: "front off", front: 0, rear: 1, lit: ["C", "D"] },
                     { tag: "rear off", front: 1, rear: 0, lit: ["A", "B"] },
                     { tag: "both off", front: 0, rear: 0, lit: [] } ]
        }
        function test_sideOff(data) {
            var view = createTemporaryObject(pdcView, root, { frontState: data.front,
                rearState: data.rear, zoneA: 15, zoneB: 15, zoneC: 15, zoneD: 15 })
            verify(view !== null)
            waitForRendering(view)
            var want = {}
            for (var i = 0; i < data.lit.length; ++i)
                want[data.lit[i]] = ["red"]
            expectColours(view, want)
        }

        // From the vehicle's sensors through the plug-in's zone code to the
        // parking screen's view.
        function test_vehicle_data() {
            return [
                { tag: "rear left middle at 25 cm", lines: ["pdc rear on", "sensor rlm 25"],
                  property: "iPDCZoneCStatus", code: 15, zone: "C", colours: ["red"] },
                { tag: "front right corner at 45 cm", lines: ["pdc front on", "sensor fr 45"],
                  property: "iPDCZoneBStatus", code: 2, zone: "B", colours: ["orange"] },
                { tag: "front left corner near, middle far",
                  lines: ["pdc front on", "sensor fl 25", "sensor flm 120"],
                  property: "iPDCZoneAStatus", code: 8, zone: "A", colours: ["red", "green"] },
                { tag: "rear right middle at 80 cm", lines: ["pdc rear on", "sensor rrm 80"],
                  property: "iPDCZoneDStatus", code: 13, zone: "D", colours: ["yellow"] }
            ]
        }
        function test_vehicle(data) {
            drive(["pdc all on"])
            for (var s of ["fl", "flm", "frm", "fr", "rl", "rlm", "rrm", "rr"])
                drive(["sensor " + s + " clear"])
            var screen = createTemporaryObject(parkingScreen, root)
            verify(screen !== null)
            tryCompare(acCtrl, "iPDCZoneAStatus", 1, 2000)
            tryCompare(acCtrl, "iPDCZoneDStatus", 1, 2000)
            for (var z of ["A", "B", "C", "D"])
                tryCompare(named(screen, "parking.view"), "zone" + z, 1, 2000)
            drive(data.lines)
            tryCompare(acCtrl, data.property, data.code, 2000)
            // The screen hands the code to its view, maybe a frame later.
            var view = named(screen, "parking.view")
            tryCompare(view, "zone" + data.zone, data.code, 2000)
            tryCompare(view, "frontState", 1, 2000)
            tryCompare(view, "rearState", 1, 2000)
            waitForRendering(view)
            var want = {}
            want[data.zone] = data.colours
            expectColours(view, want)
        }
    }
}
