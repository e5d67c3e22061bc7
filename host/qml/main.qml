import QtQuick 2.15
import QtQuick.Window 2.15
import "."

// hmi-host: the head unit's display on the left with the controller's signal log
// below it, the simulated vehicle's panel on the right.
Window {
    id: root
    width: 1280; height: 800
    visible: true
    title: "hmi-host – climate, parking and camera plug-in"
    color: Theme.bg

    // The head unit's display: hmi-host loads Display.qml into it, the built-in
    // one or that of --qml DIR.
    Item { objectName: "screens"; width: 800; height: 480 }

    Rectangle {
        y: 480; width: 800; height: 320
        color: "#0f151c"
        Rectangle { width: parent.width; height: 1; color: Theme.line }
        Text { x: 14; y: 10; text: "CONTROLLER SIGNALS (newest first)"
               color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true }
        SignalLog { x: 14; y: 30; width: 380; height: 280 }
        Text { x: 420; y: 10; text: "ABOUT THIS HOST"
               color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true }
        Text {
            x: 420; y: 30; width: 366; wrapMode: Text.WordWrap
            color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; lineHeight: 1.2
            text: "The display above is driven only by the plug-in's controller (acCtrl), loaded from "
                  + "libacCtrl.so at start. Writes to its properties become commands to the simulated "
                  + "vehicle; what the screens show comes back through the vehicle's status reads and "
                  + "notifications.\n\nThe panel on the right is the vehicle: gear, ignition, climate "
                  + "unit, parking sensors, unit connections, surround-view unit and line tool. "
                  + "Run with --trace to see every call at the platform boundary, --record FILE to "
                  + "keep this session as a scenario."
        }
    }
    VehiclePanel { x: 800; width: 480; height: 800 }
    Rectangle { x: 800; width: 1; height: 800; color: "#333" }
}
