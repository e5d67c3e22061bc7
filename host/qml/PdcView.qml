import QtQuick 2.15
import "."

// Top view of the car with the four PDC zones, drawn from the zone codes the
// controller publishes: A front-left, B front-right, C rear-left, D rear-right.
// Each code stands for a corner and a middle sensor level; the nearer the
// obstacle, the nearer to the car the lit band.
Item {
    id: view
    property int zoneA: 0
    property int zoneB: 0
    property int zoneC: 0
    property int zoneD: 0
    property int frontState: 0 // 0 off, 1 active, 2 or 3 fault
    property int rearState: 0
    property bool compact: false

    // [corner level, middle level] of a zone code.
    function decode(code) {
        if (code >= 2 && code <= 6) return [1, code - 2]
        if (code >= 7 && code <= 11) return [2, code - 7]
        if (code >= 12 && code <= 15) return [0, code - 11]
        return [0, 0]
    }
    // Band 1 is the outermost (far), band 4 touches the bumper.
    function bandColor(k) { return [Theme.good, Theme.good, Theme.warn, Theme.orange, Theme.bad][k] }

    onZoneAChanged: canvas.requestPaint()
    onZoneBChanged: canvas.requestPaint()
    onZoneCChanged: canvas.requestPaint()
    onZoneDChanged: canvas.requestPaint()
    onFrontStateChanged: canvas.requestPaint()
    onRearStateChanged: canvas.requestPaint()
    onWidthChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        renderStrategy: Canvas.Immediate
        // The drawing helpers take what they need as arguments (g: the
        // context and the ring sizes of this paint); as members of the canvas,
        // not nested in onPaint, they keep their meaning under qmlformat.
        function band(g, ox, oy, a0, a1, k, fill) {
            var ri = g.r0 + (4 - k) * (g.t + g.gap)
            g.ctx.beginPath()
            g.ctx.arc(ox, oy, ri + g.t, a0, a1, false)
            g.ctx.arc(ox, oy, ri, a1, a0, true)
            g.ctx.closePath()
            g.ctx.fillStyle = fill
            g.ctx.fill()
        }
        function side(g, ox, oy, startDeg, step, levels, state) {
            for (var i = 0; i < 4; ++i) {
                var a0 = (startDeg + step * i) * Math.PI / 180
                var a1 = (startDeg + step * (i + 1)) * Math.PI / 180
                if (step < 0) { var tmp = a0; a0 = a1; a1 = tmp }
                a0 += 0.02; a1 -= 0.02
                var lit = levels[i]
                for (var k = 1; k <= 4; ++k) {
                    var fill = "#1e2833"
                    if (state === 1 && k === lit) fill = view.bandColor(k)
                    else if (state === 1) fill = "#26323f"
                    else if (state >= 2) fill = "#4a1d1d"
                    band(g, ox, oy, a0, a1, k, fill)
                }
            }
        }
        // Corner levels 1 and 2 cover the two bands nearest the car.
        function corner(l) { return l > 0 ? l + 2 : 0 }

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var w = width, h = height
            var cw = w * 0.34, ch = h * 0.50
            var cx = w / 2, cy = h / 2
            var left = cx - cw / 2, top = cy - ch / 2
            var t = view.compact ? 6 : 12, gap = view.compact ? 2 : 3
            var g = { ctx: ctx, t: t, gap: gap, r0: ch * 0.30 + (view.compact ? 4 : 8) }
            var a = view.decode(view.zoneA), b = view.decode(view.zoneB)
            var c = view.decode(view.zoneC), d = view.decode(view.zoneD)
            // Front, left to right: FL, FLM, FRM, FR.
            side(g, cx, top + ch * 0.30, 200, 35,
                 [corner(a[0]), a[1], b[1], corner(b[0])], view.frontState)
            // Rear, left to right: RL, RLM, RRM, RR.
            side(g, cx, top + ch * 0.70, 160, -35,
                 [corner(c[0]), c[1], d[1], corner(d[0])], view.rearState)

            // The car.
            ctx.fillStyle = "#2f4053"
            ctx.strokeStyle = "#5b718a"
            ctx.lineWidth = 2
            var r = cw * 0.28
            ctx.beginPath()
            ctx.moveTo(left + r, top)
            ctx.lineTo(left + cw - r, top)
            ctx.quadraticCurveTo(left + cw, top, left + cw, top + r)
            ctx.lineTo(left + cw, top + ch - r)
            ctx.quadraticCurveTo(left + cw, top + ch, left + cw - r, top + ch)
            ctx.lineTo(left + r, top + ch)
            ctx.quadraticCurveTo(left, top + ch, left, top + ch - r)
            ctx.lineTo(left, top + r)
            ctx.quadraticCurveTo(left, top, left + r, top)
            ctx.closePath()
            ctx.fill()
            ctx.stroke()
            ctx.fillStyle = "#16202b"
            ctx.fillRect(left + cw * 0.14, top + ch * 0.22, cw * 0.72, ch * 0.16) // windscreen
            ctx.fillRect(left + cw * 0.16, top + ch * 0.70, cw * 0.68, ch * 0.10) // rear window
            ctx.fillStyle = "#3b5068"
            ctx.fillRect(left + cw * 0.14, top + ch * 0.40, cw * 0.72, ch * 0.28) // roof
        }
    }

    Text {
        visible: !view.compact && view.frontState !== 1
        x: (parent.width - width) / 2; y: 0
        text: view.frontState === 0 ? "FRONT OFF" : "FRONT FAULT"
        color: view.frontState === 0 ? Theme.dim : Theme.bad
        font.family: Theme.font; font.pixelSize: 14; font.bold: true
    }
    Text {
        visible: !view.compact && view.rearState !== 1
        x: (parent.width - width) / 2; y: parent.height - height
        text: view.rearState === 0 ? "REAR OFF" : "REAR FAULT"
        color: view.rearState === 0 ? Theme.dim : Theme.bad
        font.family: Theme.font; font.pixelSize: 14; font.bold: true
    }
    Repeater {
        model: view.compact ? [] : [["A", 0.22, 0.13], ["B", 0.78, 0.13], ["C", 0.22, 0.87], ["D", 0.78, 0.87]]
        Text {
            x: view.width * modelData[1] - width / 2; y: view.height * modelData[2] - height / 2
            text: modelData[0]; color: Theme.dim
            font.family: Theme.font; font.pixelSize: 13; font.bold: true
        }
    }
}
