import QtQuick 2.15

// A screen's items, made when the screen first shows and kept from then on: a
// screen not shown yet costs its state only. What a screen reads from the
// controller and sends to it, when it starts, shows or hears a signal, stays on
// the screen itself, made with the display; nothing in here talks to the
// controller before it is tapped.
Loader {
    id: content
    anchors.fill: parent
    active: false
    // Makes the items now (also for a command that names one of them); whether
    // they were not made yet.
    function make() {
        if (active)
            return false
        active = true
        return true
    }
    Component.onCompleted: if (parent.visible) make()
    Connections {
        target: content.parent
        function onVisibleChanged() { if (content.parent.visible) content.make() }
    }
}
