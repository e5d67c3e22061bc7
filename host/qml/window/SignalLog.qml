import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import ".."

// The controller's signals as QML receives them, newest first: every signal of
// the session with its arguments and time, up to signalLog.capacity of them.
// The host records them (signalLog); this view only shows them.
ColumnLayout {
    id: log
    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: "CONTROLLER SIGNALS"
            color: Theme.dim; font.family: Theme.font; font.pixelSize: 11; font.bold: true
        }
        Text {
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: signalLog.total + " this session" + (signalLog.total > signalLog.kept ? ", the last " + signalLog.kept + " kept" : "")
                  + (signalLog.paused && signalLog.unseen > 0 ? " · " + signalLog.unseen + " new while paused" : "")
            color: Theme.faint; font.family: Theme.font; font.pixelSize: 10
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        TextField {
            id: filter
            objectName: "log.filter"
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            placeholderText: "filter by name"
            placeholderTextColor: Theme.faint
            selectByMouse: true
            padding: 4
            color: Theme.text
            font.family: Theme.font; font.pixelSize: 11
            background: Rectangle { radius: 4; color: Theme.surface
                                    border.color: filter.activeFocus ? Theme.accent : Theme.line }
            onTextChanged: signalLog.filter = text
            Keys.onEscapePressed: { text = ""; focus = false }
        }
        LogButton {
            objectName: "log.pause"
            text: signalLog.paused ? "Resume" : "Pause"
            highlighted: signalLog.paused
            onClicked: signalLog.paused = !signalLog.paused
        }
        LogButton {
            objectName: "log.copy"
            text: "Copy"
            onClicked: signalLog.copy()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        color: "#0b1117"
        border.color: Theme.line
        radius: 4
        ListView {
            id: list
            objectName: "log.list"
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            model: signalLog
            boundsBehavior: Flickable.StopAtBounds
            focus: true
            keyNavigationEnabled: true
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Text {
                width: list.width - 12
                text: model.line
                elide: Text.ElideRight
                color: index === 0 ? Theme.text : Theme.dim
                font.family: "DejaVu Sans Mono"; font.pixelSize: 11
            }
            Text {
                visible: list.count === 0
                anchors.centerIn: parent
                text: signalLog.filter.length > 0 ? "no signal named like '" + signalLog.filter + "'" : "no signal yet"
                color: Theme.faint; font.family: Theme.font; font.pixelSize: 11
            }
        }
    }
}
