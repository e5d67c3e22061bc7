import QtQuick 2.15
import "."

// The controller's signals as QML receives them, newest first.
Item {
    id: log
    property var entries: []
    property double t0: Date.now()
    function add(text) {
        var e = log.entries
        var t = ((Date.now() - log.t0) / 1000).toFixed(2)
        if (e.length > 0 && e[0].text === text) {
            e[0] = { t: t, text: text, count: e[0].count + 1 }
        } else {
            e.unshift({ t: t, text: text, count: 1 })
            if (e.length > 13) e.pop()
        }
        log.entries = e
    }

    Column {
        anchors.fill: parent
        spacing: 1
        Repeater {
            model: log.entries
            Text {
                text: modelData.t + "  " + modelData.text + (modelData.count > 1 ? "  ×" + modelData.count : "")
                color: index === 0 ? Theme.text : Theme.dim
                font.family: "DejaVu Sans Mono"; font.pixelSize: 11
            }
        }
    }

    Connections {
        target: acCtrl
        function onHmiStatusChanged() { log.add("hmiStatusChanged") }
        function onAcInfoStatusChanged() { log.add("acInfoStatusChanged") }
        function onAcSeatInfoStatusChanged() { log.add("acSeatInfoStatusChanged") }
        function onDriverTempStatusChange() { log.add("driverTempStatusChange") }
        function onPassengerTempStatusChange() { log.add("passengerTempStatusChange") }
        function onBlowerStatusChange() { log.add("blowerStatusChange") }
        function onCvbsStatusChanged() { log.add("cvbsStatusChanged") }
        function onCvbsStatusOn() { log.add("cvbsStatusOn") }
        function onCvbsStatusOneOn() { log.add("cvbsStatusOneOn") }
        function onCvbsStatusOff() { log.add("cvbsStatusOff") }
        function onHmiStartOK() { log.add("hmiStartOK") }
        function onShowAdjustment() { log.add("showAdjustment") }
        function onHideAdjustment() { log.add("hideAdjustment") }
        function onShowDriverTemp() { log.add("showDriverTemp") }
        function onHideDriverTemp() { log.add("hideDriverTemp") }
        function onShowPassengerTemp() { log.add("showPassengerTemp") }
        function onHidePassengerTemp() { log.add("hidePassengerTemp") }
        function onShowDriverSeat() { log.add("showDriverSeat") }
        function onHideDriverSeat() { log.add("hideDriverSeat") }
        function onShowPassengerSeat() { log.add("showPassengerSeat") }
        function onHidePassengerSeat() { log.add("hidePassengerSeat") }
        function onPdcZoneAStatusChanged() { log.add("pdcZoneAStatusChanged") }
        function onPdcZoneBStatusChanged() { log.add("pdcZoneBStatusChanged") }
        function onPdcZoneCStatusChanged() { log.add("pdcZoneCStatusChanged") }
        function onPdcZoneDStatusChanged() { log.add("pdcZoneDStatusChanged") }
        function onPdcError() { log.add("pdcError") }
        function onPdcDisable() { log.add("pdcDisable") }
        function onPdcZoneFrontStatusChanged() { log.add("pdcZoneFrontStatusChanged") }
        function onPdcZoneRearStatusChanged() { log.add("pdcZoneRearStatusChanged") }
        function onBsw1statusChangedEvent(bsw1) { log.add("bsw1statusChangedEvent(" + bsw1 + ")") }
        function onPdcFrontConnEvent(pdcFrontCon) { log.add("pdcFrontConnEvent(" + pdcFrontCon + ")") }
        function onPdcRearConnEvent(pdcRearCon) { log.add("pdcRearConnEvent(" + pdcRearCon + ")") }
        function onHighPdcFrontConnEvent(hpdcFrontCon) { log.add("highPdcFrontConnEvent(" + hpdcFrontCon + ")") }
        function onHighPdcRearConnEvent(hpdcRearCon) { log.add("highPdcRearConnEvent(" + hpdcRearCon + ")") }
        function onBswSysInfoChangeEvent(bswInfo) { log.add("bswSysInfoChangeEvent(" + bswInfo + ")") }
        function onPdcOn() { log.add("pdcOn") }
        function onPdcOff() { log.add("pdcOff") }
        function onPdcchange(m_pdcRearSystemStatus, m_pdcFrontSystemStatus) {
            log.add("pdcchange(" + m_pdcRearSystemStatus + ", " + m_pdcFrontSystemStatus + ")")
        }
        function onSingleFingerGestureSignals_Left() { log.add("singleFingerGestureSignals_Left") }
        function onSingleFingerGestureSignals_Right() { log.add("singleFingerGestureSignals_Right") }
        function onSingleFingerGestureSignals_Up() { log.add("singleFingerGestureSignals_Up") }
        function onSingleFingerGestureSignals_Down() { log.add("singleFingerGestureSignals_Down") }
        function onDoubleFingerGestureSignals_Up() { log.add("doubleFingerGestureSignals_Up") }
        function onDoubleFingerGestureSignals_Down() { log.add("doubleFingerGestureSignals_Down") }
        function onIgnitionStateChange(canState) { log.add("ignitionStateChange(" + canState + ")") }
        function onNotifyIgnStateForAbox() { log.add("notifyIgnStateForAbox") }
        function onAvmViewsChanged(viewData) { log.add("avmViewsChanged(" + viewData + ")") }
        function onLineToolVer(kind) { log.add("lineToolVer(" + kind + ")") }
    }
}
