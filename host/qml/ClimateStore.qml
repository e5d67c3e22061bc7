import QtQuick 2.15

// The climate screen's store: the climate values as the unit reports them, and
// what each step of the screen asks of the controller. A property write sends
// a command; the values change when the unit reports back. The view shows the
// values, hands its taps here and restarts a page's countdown on tempStepped.
//
// Steps: the temperature in raw values from 32 to 64 (from 44 while the unit
// reports none), the blower from 0 to 7, the air mode through 8 modes on the
// driver's side and 4 on the passenger's. Two-state items are switched with
// 0 (off) and 2 (on).
QtObject {
    id: store

    property int driverTemp: 0
    property int passengerTemp: 0
    // The air mode asked for until the unit's status overwrites it, or -1.
    property int pendingAirMode: -1
    property int pendingAirModePassenger: -1
    readonly property var climate: ({
        ac: acCtrl.iACStatus, auto: acCtrl.iAutoStatus, sync: acCtrl.iSyncStatus,
        dual: acCtrl.iDUALStatus, max: acCtrl.iMaxStatus, recirc: acCtrl.iRecirculationStatus,
        frontDefrost: acCtrl.iFrontDefrostStatus, rearDefrost: acCtrl.iRearDefrostStatus,
        rearAc: acCtrl.iRearACStatus, ionizer: acCtrl.iIonizerStatus,
        ccuOff: acCtrl.iCcuOffStatus, off: acCtrl.iCcuOffStatus === 1,
        blower: acCtrl.iBlowerStatus, blowerPassenger: acCtrl.iBlowerStatusPassenger,
        autoPassenger: acCtrl.iAutoStatusPassenger,
        airMode: acCtrl.iAirModeStatus, airModePassenger: acCtrl.iAirModeStatusPassenger,
        driverTemp: store.driverTemp, passengerTemp: store.passengerTemp,
        driverHeat: acCtrl.iDriverHeatStatus, driverVent: acCtrl.iDriverVentStatus,
        passengerHeat: acCtrl.iPassengerHeatStatus, passengerVent: acCtrl.iPassengerVentStatus
    })

    // A temperature step was sent: the view restarts that side's page countdown.
    signal tempStepped(bool driver)

    function flip(v) { return v === 1 ? 0 : 2 }
    // Asks the unit for its state, then the climate status, and reads the temperatures.
    function start() {
        acCtrl.getCCUState()
        acCtrl.getACSeatInfo()
        readTemps()
    }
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
        } else {
            acCtrl.setPassengerTempStatusChange(v)
            acCtrl.iPassengerTempStatus = v
            acCtrl.acPassengerTimerstart()
        }
        tempStepped(driver)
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
            var d = ((pendingAirMode >= 0 ? pendingAirMode : acCtrl.iAirModeStatus) + 1) % 8
            acCtrl.iAirModeStatusflag = d
            pendingAirMode = acCtrl.iAirModeStatusflag
            acCtrl.iAirModeStatus = d
        } else {
            var p = ((pendingAirModePassenger >= 0 ? pendingAirModePassenger
                                                   : acCtrl.iAirModeStatusPassenger) + 1) % 4
            acCtrl.iAirModeStatusPassengerflag = p
            pendingAirModePassenger = acCtrl.iAirModeStatusPassengerflag
            acCtrl.iAirModeStatusPassenger = p
        }
    }

    property Connections reports: Connections {
        target: acCtrl
        function onAcInfoStatusChanged() {
            store.readTemps()
            store.pendingAirMode = -1
            store.pendingAirModePassenger = -1
        }
        function onDriverTempStatusChange() { store.driverTemp = acCtrl.iDriverTempStatus }
        function onPassengerTempStatusChange() { store.passengerTemp = acCtrl.iPassengerTempStatus }
    }
}
