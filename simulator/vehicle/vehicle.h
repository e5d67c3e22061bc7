#ifndef SIM_VEHICLE_H
#define SIM_VEHICLE_H

// The simulated vehicle behind the stand-in services: a climate unit with seat
// heating and ventilation, the PDC units, reverse gear with its camera, the AVM
// unit, clamp power, the unit connection states and the line tool. Plugged in as
// the simulator's responder it answers the plug-in's reads and commands the way
// the control units do; the demo host's panel and scenarios drive the vehicle
// side through the setters.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim_control.h"

namespace sim {
namespace vehicle {

// Climate status items, numbered like the climate status reply bytes.
enum ClimateItem {
    kAc = 0,
    kAuto = 1,
    kBlower = 2,
    kDual = 3,
    kAirMode = 4,
    kFrontDefrost = 5,
    kRearAc = 6,
    kRearDefrost = 7,
    kRecirculation = 8,
    kDriverTemp = 9,
    kPassengerTemp = 10,
    kMax = 11,
    kCcuOff = 12,
    kIonizer = 13,
    kAutoPassenger = 14,
    kBlowerPassenger = 15,
    kAirModePassenger = 16,
    kSync = 17,
    kClimateItems = 18
};

// Seat levels in the order of the seat command frame.
enum SeatItem {
    kDriverHeat = 0,
    kPassengerHeat = 1,
    kDriverVent = 2,
    kPassengerVent = 3,
    kSeatItems = 4
};

enum Side { kFront = 0, kRear = 1 };

// The eight PDC sensors, left to right at the front, then left to right at the rear.
enum Sensor { kFL = 0, kFLM, kFRM, kFR, kRL, kRLM, kRRM, kRR, kSensors };

// Unit connections of the common settings service, in its record order.
enum Connection { kBsw1 = 0, kPdcFront, kPdcRear, kHighPdcFront, kHighPdcRear, kConnections };

// PDC system states as the units report them.
enum PdcSystem { kPdcOff = 0, kPdcActive = 1, kPdcFault = 2, kPdcFaultOther = 3 };

constexpr int kSensorFault = 7; // sensor level of a faulty sensor
constexpr int kNoObstacle = -1; // distance of a sensor that sees nothing

// AVM touch layout: the unit's screen is kAvmWidth x kAvmHeight touch units. The
// left pane (x below kAvmPaneSplit) shows the car from above; a tap around the
// car picks that camera, a tap on the car the top view. A horizontal swipe in
// the right pane steps through the views.
constexpr int kAvmWidth = 800;
constexpr int kAvmHeight = 380;
constexpr int kAvmPaneSplit = 320;
constexpr int kAvmCarLeft = 110, kAvmCarRight = 210, kAvmCarTop = 100, kAvmCarBottom = 280;
constexpr int kAvmSwipe = 120;
constexpr int kAvmTapSlop = 20;
enum AvmView { kViewTop = 0, kViewFront, kViewRear, kViewLeft, kViewRight, kView3D, kAvmViews };
enum AvmClick { kTouchPress = 0, kTouchRelease = 1, kTouchMove = 2 };

// Maps a touch position of the AVM screen to the view a tap there selects, or -1.
int avmViewAt(int x, int y);

// PDC sensor level for an obstacle distance in cm (kNoObstacle: nothing in range).
int sensorLevel(Sensor sensor, int distanceCm);

// The vehicle's whole state, copied out in one piece.
struct State {
    std::array<uint8_t, kClimateItems> climate{};
    bool climateUnitOn = true;
    std::array<uint8_t, kSeatItems> seat{};
    std::array<int, 2> pdcSystem{};
    std::array<int, kSensors> sensorDistance{};
    std::array<int, kSensors> sensorLevel{}; // what the units report
    std::array<bool, kSensors> sensorFault{};
    std::array<int, kSensors> sensorRaw{}; // -1, or a raw level that overrides the distance
    std::array<bool, 2> pdcByReverse{};    // side switched on by engaging reverse
    int pdcCoding = 1;
    bool reverse = false;
    bool cameraSignal = true;
    int clampPower = APP_COM_CLAMP_POWER_ON;
    std::array<int, kConnections> connection{};
    int bswSysInfo = 1;
    int avmView = kViewTop;
    // What the head unit told the vehicle; -1 until it did.
    int aboxStartMute = -1;
    int hmiStatus = -1;
    int pdcStateRequest = -1;
    int lineToolKind = -1;
    std::vector<uint8_t> versionReport;
    int climateCommands = 0;
    int seatCommands = 0;
    int touches = 0;
};

// One notification the vehicle hands to a service, for traces.
struct Notification {
    Service service = Service::CoreRpc;
    unsigned code = 0; // core RPC opcode, video notification kind or settings callback id
    std::vector<uint8_t> payload;
    int value = 0; // video status or settings state
};

class Listener {
public:
    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    virtual ~Listener();
    // Before a notification is delivered; on the thread that caused it.
    virtual void notifying(const Notification& notification);
    // A core RPC read of the plug-in was answered (result -1: not answered).
    virtual void answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result);
    // A service detached (up false) or came back.
    virtual void serviceChanged(Service service, bool up);
    // Some part of the state changed.
    virtual void changed();
};

class Vehicle : public Responder {
public:
    explicit Vehicle(Delivery delivery = Delivery::WorkerThread);
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;
    ~Vehicle() override;

    // Called by the stand-in services on behalf of the plug-in.
    bool read(uint16_t opcode, std::vector<uint8_t>& reply, int& result) override;
    void command(uint16_t opcode, const std::vector<uint8_t>& payload) override;
    void pdcState(int state) override;
    void aboxStatus(const app_com_abox_setting_status_t& record) override;
    void hmiStatus(int status) override;

    // Vehicle side. Each change that a unit would announce goes out as its
    // notification; values are taken as given, so faulty ones can be sent too.
    void setReverse(bool engaged);
    void setCameraSignal(bool present);
    void setPdcSystem(Side side, int status);
    void setSensorDistance(Sensor sensor, int distanceCm);
    void setSensorFault(Sensor sensor, bool faulty);
    void setSensorRaw(Sensor sensor, int level); // -1 returns to the distance
    void setPdcCoding(int variant);              // read by the plug-in when it attaches
    void setClimateUnitOn(bool on);
    void setClimateItem(ClimateItem item, int value);
    void setSeatItem(SeatItem item, int value);
    void setClampPower(int state);
    void setConnection(Connection which, int state);
    void setBswSysInfo(int value);
    void setAvmView(int view);
    void lineToolQuery(int kind);
    // Misbehaviour on cue. A raw core RPC notification of any opcode and bytes;
    // false, with why in *error, when the platform could not carry it.
    bool notifyRaw(uint16_t opcode, const std::vector<uint8_t>& payload,
                   std::string* error = nullptr);
    // A video notification of any kind and status, whatever the gear is.
    void notifyVideo(int kind, int status);
    // A settings notification of any callback id and state, without the state
    // the service answers reads with changing (a clamp notification out of turn).
    void notifyCommon(int id, int state);
    // The next `times` reads of opcode (-1: every read until cleared with
    // times 0) answer result with no bytes when result is not 0, or else the
    // usual reply cut to `length` bytes.
    void setReadFault(uint16_t opcode, int result, int length, int times = 1);
    // The service detaches (calls fail, notifications are lost) or comes back.
    void setServiceUp(Service service, bool up);
    // A replay of a capture: the vehicle announces nothing of its own (only the
    // raw notifications above go out) and answers no read itself, so that the
    // replies queued with the simulator's push functions are all the plug-in
    // reads. Commands still change the state that expectations look at.
    void setReplay(bool on);
    bool replaying() const;

    State state() const;
    void setListener(Listener* listener);

private:
    void applyClimateCommand(const std::vector<uint8_t>& frame);
    void applySeatCommand(const std::vector<uint8_t>& frame);
    void applyTouch(const std::vector<uint8_t>& frame);
    // Both called with m_mutex held.
    void updateSensorLevels(Side side);
    void changeSensor(Sensor sensor, bool sendAlways, const std::function<void()>& change);
    std::vector<uint8_t> pdcFrame(Side side) const;
    void publishServiceState();
    Listener* listener() const;
    // Called with m_mutex held; false when no fault is pending.
    bool takeReadFault(uint16_t opcode, int* result, int* length);

    mutable std::mutex m_mutex;
    std::atomic<bool> m_replay{false};
    State m_state;
    Delivery m_delivery;
    Listener* m_listener = nullptr;
    int m_touchX = 0, m_touchY = 0; // where the current touch went down
    bool m_touching = false;
    struct ReadFault {
        int result = 0;
        int length = -1;
        int times = 0; // -1: until cleared
    };
    std::map<uint16_t, ReadFault> m_readFaults;
};

} // namespace vehicle
} // namespace sim

#endif
