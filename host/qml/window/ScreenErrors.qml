import QtQuick 2.15

// Over the display while the screens folder does not load: what is wrong, with
// file and line. The last good screens stay usable underneath.
Rectangle {
    property alias text: details.text
    property bool kept: true
    objectName: "screens.errors"
    width: parent ? parent.width : 800
    height: column.height + 20
    z: 1000
    color: "#e6b00020"
    Column {
        id: column
        x: 10; y: 10; width: parent.width - 20; spacing: 6
        Text {
            text: parent.parent.kept ? "QML error – the previous screens stay until it is fixed"
                                     : "QML error – no screens until it is fixed"
            color: "white"; font.family: "DejaVu Sans"; font.pixelSize: 14; font.bold: true
        }
        Text {
            id: details
            width: parent.width; wrapMode: Text.WrapAnywhere
            color: "white"; font.family: "DejaVu Sans Mono"; font.pixelSize: 12
        }
    }
}
