import QtQuick 2.15
import "."

// Climate: both sides, the header with its touch zones and the five pop-up pages.
// The climate values and the steps are its store's (ClimateStore.qml); the
// view shows them and opens and closes the pages as the controller says.
Item {
    id: screen
    width: 800; height: 380

    property bool still: false // a still frame for a screenshot
    // The climate values and the steps a tap asks for; the view only shows them.
    property ClimateStore store: ClimateStore {}
    readonly property int driverTemp: store.driverTemp
    readonly property int passengerTemp: store.passengerTemp
    readonly property var climate: store.climate

    Component.onCompleted: {
        store.start()
        adjust.visible = acCtrl.getAdjustmentPageStatus() === 0
        driverTempPage.visible = acCtrl.getDriverTempPageStatus() === 0
        passengerTempPage.visible = acCtrl.getPassengerTempPageStatus() === 0
        driverSeatPage.visible = acCtrl.getDriverSeatPageStatus() === 0
        passengerSeatPage.visible = acCtrl.getPassengerSeatPageStatus() === 0
    }
    onVisibleChanged: if (visible) acCtrl.getACInfo()

    Connections {
        target: store
        function onTempStepped(driver) {
            if (driver)
                driverTempPage.restartCountdown()
            else
                passengerTempPage.restartCountdown()
        }
    }
    Connections {
        target: acCtrl
        function onShowAdjustment() {
            adjust.visible = true
            acCtrl.acAdjustMentTimerstart()
            adjust.restartCountdown()
        }
        function onHideAdjustment() {
            adjust.visible = false
            acCtrl.acAdjustMentbtnTimerstop()
        }
        function onShowDriverTemp() {
            driverTempPage.visible = true
            acCtrl.acDriverTempTimerstart()
            driverTempPage.restartCountdown()
        }
        function onHideDriverTemp() {
            driverTempPage.visible = false
            acCtrl.acDriverTempTimerstop()
        }
        function onShowPassengerTemp() {
            passengerTempPage.visible = true
            acCtrl.acPassengerTimerstart()
            passengerTempPage.restartCountdown()
        }
        function onHidePassengerTemp() {
            passengerTempPage.visible = false
            acCtrl.acPassengerTimerstop()
        }
        function onShowDriverSeat() { driverSeatPage.visible = true }
        function onHideDriverSeat() { driverSeatPage.visible = false }
        function onShowPassengerSeat() { passengerSeatPage.visible = true }
        function onHidePassengerSeat() { passengerSeatPage.visible = false }
    }

    SideColumn {
        id: driverSide
        x: 0; driver: true; pendingAirMode: screen.store.pendingAirMode
        temp: screen.driverTemp; autoStatus: screen.climate.auto; blower: screen.climate.blower
        airMode: screen.climate.airMode; heat: screen.climate.driverHeat; vent: screen.climate.driverVent
        climateOff: screen.climate.off
        onTempTapped: acCtrl.setDriverTempPageStatus()
        onSeatTapped: acCtrl.setDriverSeatPageStatus()
        onAutoTapped: acCtrl.iAutoStatus = screen.store.flip(screen.climate.auto)
        onBlowerStep: screen.store.stepBlower(true, step)
        onAirModeTapped: screen.store.nextAirMode(true)
    }
    SideColumn {
        id: passengerSide
        x: 600; driver: false
        airModes: Theme.passengerAirModes; pendingAirMode: screen.store.pendingAirModePassenger
        temp: screen.passengerTemp; autoStatus: screen.climate.autoPassenger
        blower: screen.climate.blowerPassenger; airMode: screen.climate.airModePassenger
        heat: screen.climate.passengerHeat; vent: screen.climate.passengerVent
        climateOff: screen.climate.off
        onTempTapped: acCtrl.setPassengerTempPageStatus()
        onSeatTapped: acCtrl.setPassengerSeatPageStatus()
        onAutoTapped: acCtrl.iAutoStatusPassenger = screen.store.flip(screen.climate.autoPassenger)
        onBlowerStep: screen.store.stepBlower(false, step)
        onAirModeTapped: screen.store.nextAirMode(false)
    }
    ClimateHeader {
        objectName: "climate.header"
        x: 200; y: 15
        climate: screen.climate
        onZoneTapped: {
            switch (zone) {
            case 0: acCtrl.setAdjustmentPageStatus(); break
            case 1: acCtrl.setDriverTempPageStatus(); break
            case 2: acCtrl.setDriverSeatPageStatus(); break
            case 3: acCtrl.setPassengerTempPageStatus(); break
            case 4: acCtrl.setPassengerSeatPageStatus(); break
            }
        }
    }

    AdjustmentPage {
        id: adjust
        objectName: "climate.adjustment"
        x: 200
        climate: screen.climate
        still: screen.still
        onTouched: { acCtrl.acAdjustMentTimerstart(); restartCountdown() }
        onClose: {
            acCtrl.acAdjustMentTimerstop() // reads the status at once
            acCtrl.setAdjustmentPageStatus()
        }
    }
    TempPage {
        id: driverTempPage
        objectName: "climate.driverTempPage"
        x: 0; driver: true; temp: screen.driverTemp; still: screen.still
        climateOff: screen.climate.off
        onStep: screen.store.stepTemp(true, delta)
        onTouched: { acCtrl.acDriverTempTimerstart(); restartCountdown() }
    }
    TempPage {
        id: passengerTempPage
        objectName: "climate.passengerTempPage"
        x: 600; driver: false; temp: screen.passengerTemp; still: screen.still
        climateOff: screen.climate.off
        onStep: screen.store.stepTemp(false, delta)
        onTouched: { acCtrl.acPassengerTimerstart(); restartCountdown() }
    }
    SeatPage {
        id: driverSeatPage
        objectName: "climate.driverSeatPage"
        x: 0; driver: true
        heat: screen.climate.driverHeat; vent: screen.climate.driverVent
        onSetHeat: acCtrl.iDriverHeatStatus = level
        onSetVent: acCtrl.iDriverVentStatus = level
        onClose: acCtrl.setDriverSeatPageStatus()
    }
    SeatPage {
        id: passengerSeatPage
        objectName: "climate.passengerSeatPage"
        x: 600; driver: false
        heat: screen.climate.passengerHeat; vent: screen.climate.passengerVent
        onSetHeat: acCtrl.iPassengerHeatStatus = level
        onSetVent: acCtrl.iPassengerVentStatus = level
        onClose: acCtrl.setPassengerSeatPageStatus()
    }

    // Esc closes the page on top: a temperature page lies over the adjustment page.
    function closeTopPage() {
        if (driverSeatPage.visible) acCtrl.setDriverSeatPageStatus()
        else if (passengerSeatPage.visible) acCtrl.setPassengerSeatPageStatus()
        else if (passengerTempPage.visible) acCtrl.setPassengerTempPageStatus()
        else if (driverTempPage.visible) acCtrl.setDriverTempPageStatus()
        else if (adjust.visible) { acCtrl.acAdjustMentTimerstop(); acCtrl.setAdjustmentPageStatus() }
        else return false
        return true
    }

    function pages() {
        return { adjustment: adjust.visible, driverTemp: driverTempPage.visible,
                 passengerTemp: passengerTempPage.visible, driverSeat: driverSeatPage.visible,
                 passengerSeat: passengerSeatPage.visible }
    }
}
