import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import ".."

// hmi-host: the head unit's display on the left with the controller's signal log
// below it, the simulated vehicle's panel on the right. The display keeps its
// 800 x 480 layout and scales to the room it gets, aspect kept; at the default
// 1280 x 800 it is shown pixel for pixel.
Window {
    id: root
    width: 1280; height: 800
    minimumWidth: 1024; minimumHeight: 640
    visible: true
    title: "hmi-host – climate, parking and camera plug-in"
    color: Theme.bg
    // Set by the host while it takes a screenshot: no countdown runs in the frame.
    property bool capturing: false
    // The signal log, the notes and the vehicle panel around the display. A run
    // without a window starts without them; the host makes them when a
    // command or a picture of the whole window needs them. The log and the
    // panel are loaded by name, so that what they import (Qt Quick Controls
    // with its style) is loaded only when they are made.
    property bool chrome: true

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                id: frame
                // The log keeps at least 220 px below the display.
                readonly property real displayScale: Math.min(width / 800, (root.height - 220) / 480)
                Layout.fillWidth: true
                Layout.preferredHeight: Math.floor(480 * displayScale)
                clip: true
                // The head unit's display: hmi-host loads Display.qml into it,
                // the built-in one or that of --qml DIR, and hands the screens'
                // root item the properties declared here that it has too.
                Item {
                    id: screens
                    objectName: "screens"
                    width: 800; height: 480
                    x: Math.round((frame.width - 800 * scale) / 2)
                    transformOrigin: Item.TopLeft
                    scale: frame.displayScale
                    property bool still: root.capturing
                    // The screens' root item, set by the host.
                    property Item display: null
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: "#0f151c"
                Rectangle { width: parent.width; height: 1; color: Theme.line }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    anchors.topMargin: 8
                    spacing: 16
                    Loader {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumWidth: 360
                        active: root.chrome
                        focus: true // the log's list has the keys first
                        source: "SignalLog.qml"
                    }
                    Loader {
                        Layout.fillWidth: true // as a layout in its place would
                        Layout.preferredWidth: 300
                        Layout.maximumWidth: 360
                        Layout.fillHeight: true
                        visible: parent.width > 700
                        active: root.chrome
                        sourceComponent: ColumnLayout {
                            spacing: 6
                            Text { text: "ABOUT THIS HOST"
                                   color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true }
                            Text {
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; lineHeight: 1.2
                                text: "The display above is driven only by the plug-in's controller (acCtrl), loaded from "
                                      + "libacCtrl.so at start. Writes to its properties become commands to the simulated "
                                      + "vehicle; what the screens show comes back through the vehicle's status reads and "
                                      + "notifications.\n\nThe panel on the right is the vehicle. Keys: 1–5 pick a screen, "
                                      + "Esc closes the open pop-up page, Tab moves between controls, Ctrl+Q quits. "
                                      + "Run with --trace to see every call at the platform boundary, --record FILE to "
                                      + "keep this session as a scenario."
                            }
                            Item { Layout.fillHeight: true }
                        }
                    }
                }
            }
        }

        Loader {
            Layout.preferredWidth: Math.max(460, Math.min(600, root.width * 0.375))
            Layout.fillHeight: true
            active: root.chrome
            source: "VehiclePanel.qml"
        }
    }

    HostShortcuts { display: screens.display }

    function hmiState() { return screens.display ? screens.display.hmiState() : ({}) }
}
