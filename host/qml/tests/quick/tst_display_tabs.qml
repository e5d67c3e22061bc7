import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import AcCtrl.Testing 1.0
import "../.."

// The display's navigation is Qt Quick Controls' templates, which load no
// style: its bar and tabs take the sizes, paddings, font and places the base
// style's TabBar and TabButton take when set up as the display sets them up,
// so that its pictures stay the same; and a tab still picks its screen.
Item {
    id: root
    width: 800; height: 960

    Component { id: displayComponent; Display {} }

    // The base style's bar, set up as the display's.
    TabBar {
        id: styledBar
        y: 480
        spacing: 8
        background: null
        Repeater {
            model: ["CLIMATE", "PARKING", "CAMERA", "SURROUND", "SYSTEM"]
            TabButton {
                width: 148; height: 44
                text: modelData
                font.family: Theme.font; font.pixelSize: 13; font.bold: index === 0
                contentItem: Text { text: parent.text; font: parent.font
                                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                background: Rectangle { radius: 8 }
            }
        }
    }

    ScreenTestCase {
        name: "DisplayTabs"
        readonly property var names: ["climate", "parking", "camera", "surround", "system"]
        readonly property var geometry: ["implicitWidth", "implicitHeight", "leftPadding", "rightPadding",
                                         "topPadding", "bottomPadding", "availableWidth", "availableHeight"]
        property var display: null

        function init() { display = createTemporaryObject(displayComponent, root) }

        function barOf(tab) {
            var bar = tab.parent
            while (bar !== null && bar.contentModel === undefined)
                bar = bar.parent
            verify(bar !== null, "the tab is in no bar")
            return bar
        }

        function test_likeTheStyledBar() {
            var bar = barOf(named(display, "nav.climate"))
            compare(bar.implicitWidth, styledBar.implicitWidth, "bar implicitWidth")
            compare(bar.implicitHeight, styledBar.implicitHeight, "bar implicitHeight")
            compare(bar.spacing, styledBar.spacing, "bar spacing")
            compare(bar.contentItem.spacing, styledBar.contentItem.spacing, "list spacing")
            for (var i = 0; i < names.length; ++i) {
                var ours = named(display, "nav." + names[i])
                var styled = styledBar.itemAt(i)
                for (var g = 0; g < geometry.length; ++g)
                    compare(ours[geometry[g]], styled[geometry[g]], names[i] + " " + geometry[g])
                compare(ours.font, styled.font, names[i] + " font")
                var at = ours.mapToItem(bar, 0, 0), styledAt = styled.mapToItem(styledBar, 0, 0)
                compare(Qt.point(at.x, at.y), Qt.point(styledAt.x, styledAt.y), names[i] + " place")
                compare(ours.contentItem.x, styled.contentItem.x, names[i] + " content x")
                compare(ours.contentItem.y, styled.contentItem.y, names[i] + " content y")
                compare(ours.contentItem.width, styled.contentItem.width, names[i] + " content width")
                compare(ours.contentItem.height, styled.contentItem.height, names[i] + " content height")
            }
        }

        function test_tabPicksItsScreen_data() {
            return names.map(function (n) { return { tag: n, screen: n } })
        }
        function test_tabPicksItsScreen(data) {
            display.screen = data.screen === "climate" ? "system" : "climate"
            var tab = named(display, "nav." + data.screen)
            mousePress(tab)
            verify(tab.down, "not down while pressed")
            mouseRelease(tab)
            compare(display.screen, data.screen)
            verify(tab.checked, "the picked tab is not the bar's current one")
        }
    }
}
