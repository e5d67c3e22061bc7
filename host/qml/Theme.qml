pragma Singleton
import QtQuick 2.15

// Colours and type of the demo HMI.
QtObject {
    readonly property color bg: "#0b1016"
    readonly property color surface: "#121a23"
    readonly property color card: "#1a2430"
    readonly property color cardHi: "#233142"
    readonly property color line: "#2c3a4a"
    readonly property color text: "#e8eef5"
    readonly property color dim: "#7d8ea3"
    readonly property color faint: "#3d4c5e"
    readonly property color accent: "#35c2f0"
    readonly property color warm: "#ff8a3d"
    readonly property color cool: "#4aa3ff"
    readonly property color good: "#46d17a"
    readonly property color warn: "#ffcc33"
    readonly property color orange: "#ff8c2a"
    readonly property color bad: "#ff4d4d"
    readonly property color panelBg: "#161616"
    readonly property color panelCard: "#222222"
    readonly property color panelAccent: "#f0b429"
    readonly property string font: "DejaVu Sans"

    // Climate values as the vehicle codes them.
    function tempText(t) { return t >= 32 && t <= 64 ? (t / 2).toFixed(1) + "°" : "--" }
    readonly property var airModes: ["Face", "Face + feet", "Feet", "Feet + screen", "Screen",
                                     "Face + screen", "All", "Auto"]
    readonly property var passengerAirModes: ["Face", "Face + feet", "Feet", "Feet + screen"]
    function airModeText(m, list) { return m >= 0 && m < list.length ? list[m] : "mode " + m }
    readonly property var clampNames: ["OFF", "ACC", "ON", "CRANK"]
    readonly property var viewNames: ["Top", "Front", "Rear", "Left", "Right", "3D"]
    readonly property var connNames: ["disconnected", "connected", "fault"]
}
