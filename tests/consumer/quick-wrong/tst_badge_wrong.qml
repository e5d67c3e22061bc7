import QtQuick 2.15
import AcCtrl.Testing 1.0

// Deliberately wrong: it expects the badge to show R in drive. Registered to
// fail, so that a runner that passed every file would be noticed.
Item {
    id: root
    width: 400; height: 200

    ScreenTestCase {
        name: "BadgeWrong"

        function test_driveShowsReverse() {
            var badge = createScreen("ReverseBadge.qml", root)
            drive("reverse off")
            tryCompare(named(badge, "badge.text"), "text", "R", 500)
        }
    }
}
