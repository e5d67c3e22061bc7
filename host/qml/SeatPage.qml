import QtQuick 2.15
import "."

// Seat heating and ventilation of one side.
Rectangle {
    id: page
    property bool driver: true
    property string prefix: driver ? "driverSeatPage" : "passengerSeatPage"
    property int heat: 0
    property int vent: 0
    signal setHeat(int level)
    signal setVent(int level)
    signal close()
    width: 200; height: 380
    radius: 12
    color: "#1f1a16"
    border.color: Theme.warm; border.width: 2
    visible: false

    MouseArea { anchors.fill: parent } // keeps touches off the screen below
    Text {
        x: 14; y: 14
        text: page.driver ? "DRIVER SEAT" : "PASSENGER SEAT"
        color: Theme.warm; font.family: Theme.font; font.pixelSize: 13; font.bold: true
    }
    HButton {
        objectName: page.prefix + ".close"
        x: 150; y: 6; width: 40; height: 34; text: "×"; fontSize: 20
        onClicked: page.close()
    }
    Repeater {
        model: [["HEAT", "heat", Theme.warm, 70], ["VENT", "vent", Theme.cool, 200]]
        Item {
            property var row: modelData
            Text {
                x: 14; y: row[3] - 22; text: row[0]
                color: Theme.dim; font.family: Theme.font; font.pixelSize: 12; font.bold: true
            }
            Row {
                x: 14; y: row[3]; spacing: 4
                Repeater {
                    model: 4
                    HButton {
                        objectName: page.prefix + "." + row[1] + index
                        width: 40; height: 56
                        text: index === 0 ? "off" : String(index)
                        fontSize: index === 0 ? 12 : 18
                        tint: row[2]
                        highlighted: (row[1] === "heat" ? page.heat : page.vent) === index
                        onClicked: row[1] === "heat" ? page.setHeat(index) : page.setVent(index)
                    }
                }
            }
        }
    }
    Text {
        x: 14; y: 300; width: 172; wrapMode: Text.WordWrap
        text: "Levels come back from the seat unit."
        color: Theme.dim; font.family: Theme.font; font.pixelSize: 10
    }
}
