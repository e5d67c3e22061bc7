import QtQuick 2.15
import "."

// Climate: both sides, the header with its touch zones and the five pop-up pages.
// A property write sends a command; the screen changes when the climate unit
// reports back. Two-state items are switched with 0 (off) and 2 (on).
Item {
    id: screen
    width: 800; height: 380

    property bool still: false // a still frame for a screenshot
    property int driverTemp: 0
    property int passengerTemp: 0
    readonly property var climate: ({
        ac: acCtrl.iACStatus, auto: acCtrl.iAutoStatus, sync: acCtrl.iSyncStatus,
        dual: acCtrl.iDUALStatus, max: acCtrl.iMaxStatus, recirc: acCtrl.iRecirculationStatus,
        frontDefrost: acCtrl.iFrontDefrostStatus, rearDefrost: acCtrl.iRearDefrostStatus,
        rearAc: acCtrl.iRearACStatus, ionizer: acCtrl.iIonizerStatus,
        ccuOff: acCtrl.iCcuOffStatus, off: acCtrl.iCcuOffStatus === 1,
        blower: acCtrl.iBlowerStatus, blowerPassenger: acCtrl.iBlowerStatusPassenger,
        autoPassenger: acCtrl.iAutoStatusPassenger,
        airMode: acCtrl.iAirModeStatus, airModePassenger: acCtrl.iAirModeStatusPassenger,
        driverTemp: screen.driverTemp, passengerTemp: screen.passengerTemp,
        driverHeat: acCtrl.iDriverHeatStatus, driverVent: acCtrl.iDriverVentStatus,
        passengerHeat: acCtrl.iPassengerHeatStatus, passengerVent: acCtrl.iPassengerVentStatus
    })

    function flip(v) { return v === 1 ? 0 : 2 }
    function readTemps() {
        driverTemp = acCtrl.iDriverTempStatus
        passengerTemp = acCtrl.iPassengerTempStatus
    }
    function stepTemp(driver, delta) {
        var t = driver ? driverTemp : passengerTemp
        var v = Math.max(32, Math.min(64, (t >= 32 ? t : 44) + delta))
        if (driver) {
            acCtrl.setDriverTempStatusChange(v) // shows the value while the unit works
            acCtrl.iDriverTempStatus = v
            acCtrl.acDriverTempTimerstart()
            driverTempPage.restartCountdown()
        } else {
            acCtrl.setPassengerTempStatusChange(v)
            acCtrl.iPassengerTempStatus = v
            acCtrl.acPassengerTimerstart()
            passengerTempPage.restartCountdown()
        }
    }
    function stepBlower(driver, delta) {
        var v = Math.max(0, Math.min(7, (driver ? acCtrl.iBlowerStatus : acCtrl.iBlowerStatusPassenger) + delta))
        if (driver) {
            acCtrl.setBlowerStatusChange(v)
            acCtrl.iBlowerStatus = v
        } else {
            acCtrl.setBlowerStatusChangePassenger(v)
            acCtrl.iBlowerStatusPassenger = v
        }
    }
    // The flag holds the mode asked for until the unit's status overwrites it.
    function nextAirMode(driver) {
        if (driver) {
            var d = ((driverSide.pendingAirMode >= 0 ? driverSide.pendingAirMode : acCtrl.iAirModeStatus) + 1) % 8
            acCtrl.iAirModeStatusflag = d
            driverSide.pendingAirMode = acCtrl.iAirModeStatusflag
            acCtrl.iAirModeStatus = d
        } else {
            var p = ((passengerSide.pendingAirMode >= 0 ? passengerSide.pendingAirMode
                                                        : acCtrl.iAirModeStatusPassenger) + 1) % 4
            acCtrl.iAirModeStatusPassengerflag = p
            passengerSide.pendingAirMode = acCtrl.iAirModeStatusPassengerflag
            acCtrl.iAirModeStatusPassenger = p
        }
    }

    Component.onCompleted: {
        acCtrl.getCCUState() // the unit state, then the climate status
        acCtrl.getACSeatInfo()
        readTemps()
        adjust.visible = acCtrl.getAdjustmentPageStatus() === 0
        driverTempPage.visible = acCtrl.getDriverTempPageStatus() === 0
        passengerTempPage.visible = acCtrl.getPassengerTempPageStatus() === 0
        driverSeatPage.visible = acCtrl.getDriverSeatPageStatus() === 0
        passengerSeatPage.visible = acCtrl.getPassengerSeatPageStatus() === 0
    }
    onVisibleChanged: if (visible) acCtrl.getACInfo()

    Connections {
        target: acCtrl
        function onAcInfoStatusChanged() {
            screen.readTemps()
            driverSide.pendingAirMode = -1
            passengerSide.pendingAirMode = -1
        }
        function onDriverTempStatusChange() { screen.driverTemp = acCtrl.iDriverTempStatus }
        function onPassengerTempStatusChange() { screen.passengerTemp = acCtrl.iPassengerTempStatus }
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
        x: 0; driver: true
        temp: screen.driverTemp; autoStatus: screen.climate.auto; blower: screen.climate.blower
        airMode: screen.climate.airMode; heat: screen.climate.driverHeat; vent: screen.climate.driverVent
        climateOff: screen.climate.off
        onTempTapped: acCtrl.setDriverTempPageStatus()
        onSeatTapped: acCtrl.setDriverSeatPageStatus()
        onAutoTapped: acCtrl.iAutoStatus = screen.flip(screen.climate.auto)
        onBlowerStep: screen.stepBlower(true, step)
        onAirModeTapped: screen.nextAirMode(true)
    }
    SideColumn {
        id: passengerSide
        x: 600; driver: false
        airModes: Theme.passengerAirModes
        temp: screen.passengerTemp; autoStatus: screen.climate.autoPassenger
        blower: screen.climate.blowerPassenger; airMode: screen.climate.airModePassenger
        heat: screen.climate.passengerHeat; vent: screen.climate.passengerVent
        climateOff: screen.climate.off
        onTempTapped: acCtrl.setPassengerTempPageStatus()
        onSeatTapped: acCtrl.setPassengerSeatPageStatus()
        onAutoTapped: acCtrl.iAutoStatusPassenger = screen.flip(screen.climate.autoPassenger)
        onBlowerStep: screen.stepBlower(false, step)
        onAirModeTapped: screen.nextAirMode(false)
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
        onStep: screen.stepTemp(true, delta)
        onTouched: { acCtrl.acDriverTempTimerstart(); restartCountdown() }
    }
    TempPage {
        id: passengerTempPage
        objectName: "climate.passengerTempPage"
        x: 600; driver: false; temp: screen.passengerTemp; still: screen.still
        climateOff: screen.climate.off
        onStep: screen.stepTemp(false, delta)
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
