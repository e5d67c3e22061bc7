import QtQuick 2.15

// Keys of the host window: 1 to 5 pick the display's screens, Esc closes the
// pop-up page on top, Ctrl+Q quits. A text field with focus keeps its digits.
Item {
    id: keys
    property Item display: null

    Shortcut { sequence: "Ctrl+Q"; context: Qt.ApplicationShortcut; onActivated: Qt.quit() }
    Shortcut { sequence: "Esc"; enabled: keys.display !== null; onActivated: keys.display.closePage() }
    Repeater {
        model: keys.display ? keys.display.screens : []
        Item {
            Shortcut { sequence: String(index + 1); onActivated: keys.display.screen = modelData[0] }
        }
    }
}
