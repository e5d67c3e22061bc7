#include "vehicle.h"

#include <cstdlib>

#include "app_v4l.h"

namespace sim {
namespace vehicle {

namespace {

using namespace sim::codes;

// Climate command frame: byte i names item kCommandItem[i] and carries
// kCommandFill[i] when it asks for no change. Byte 17 names nothing.
constexpr int kCommandItem[18] = {kAc,
                                  kAuto,
                                  kBlower,
                                  kSync,
                                  kAirMode,
                                  kFrontDefrost,
                                  kRearAc,
                                  kRearDefrost,
                                  kRecirculation,
                                  kDriverTemp,
                                  kPassengerTemp,
                                  kMax,
                                  kCcuOff,
                                  kIonizer,
                                  kAutoPassenger,
                                  kBlowerPassenger,
                                  kAirModePassenger,
                                  -1};
constexpr uint8_t kCommandFill[18] = {1, 1, 15, 1, 15, 1, 1, 1, 1, 255, 255, 1, 1, 1, 1, 15, 15, 1};

// Two-state items take 0 (switch off) and 2 (switch on); 1 is their fill.
bool twoState(int item) {
    // Lists the items with more than two values; an item missing here is treated as a switch, and
    // requested() then accepts just 0 and 2 for it.
    switch (item) {
    case kBlower:
    case kBlowerPassenger:
    case kAirMode:
    case kAirModePassenger:
    case kDriverTemp:
    case kPassengerTemp:
        return false;
    default:
        return true;
    }
}

// The status value a command byte asks for, or -1 when the unit ignores it.
int requested(int item, uint8_t value) {
    // On is 2 in a command but 1 in the status, so 2 gives 1, 0 gives 0, and 1 or 3 gives -1.
    if (twoState(item))
        return value == 0 ? 0 : value == 2 ? 1 : -1;
    switch (item) {
    case kBlower:
    case kBlowerPassenger:
    case kAirMode:
        return value <= 7 ? value : -1;
    case kAirModePassenger:
        return value <= 3 ? value : -1;
    default:
        // 32 to 64 is 16 to 32 degrees; 44 stands for 22. The status uses the same scale, so the
        // byte is kept as it is.
        return value >= 32 && value <= 64 ? value : -1; // temperatures, half degrees
    }
}

// Picks the five-step scale in sensorLevel; the other sensors have three steps.
bool isMiddle(Sensor s) {
    return s == kFLM || s == kFRM || s == kRLM || s == kRRM;
}
Side sideOf(Sensor s) {
    // Relies on the enumeration listing the front sensors before kRL.
    return s < kRL ? kFront : kRear;
}

// Notifications gathered while the vehicle is locked, sent later in the order they were added.
struct Outbox {
    std::vector<Notification> items;
    void core(uint16_t opcode, std::vector<uint8_t> payload = {}) {
        Notification n;
        n.service = Service::CoreRpc;
        n.code = opcode;
        n.payload = std::move(payload);
        items.push_back(std::move(n));
    }
    void video(int status, unsigned kind = APPV4L_NOTIFY_REVERSE_STATUS) {
        Notification n;
        n.service = Service::Video;
        n.code = kind;
        n.value = status;
        items.push_back(std::move(n));
    }
    void common(int id, int state) {
        Notification n;
        n.service = Service::Common;
        n.code = static_cast<unsigned>(id);
        n.value = state;
        items.push_back(std::move(n));
    }
};

// The camera signal counts only while reverse is engaged; otherwise the status is off with or
// without it.
int videoStatus(const State& s) {
    if (!s.reverse)
        return APPV4L_REVERSE_OFF;
    return s.cameraSignal ? APPV4L_REVERSE_ON_WITH_SIGNAL : APPV4L_REVERSE_ON_NO_SIGNAL;
}

} // namespace

Listener::~Listener() = default;
void Listener::notifying(const Notification&) {}
void Listener::answered(uint16_t, const std::vector<uint8_t>&, int) {}
void Listener::serviceChanged(Service, bool) {}
void Listener::changed() {}

// Returns -1 outside the pane, whose right and bottom limits are exclusive. Rows are tested before
// columns, so the corners belong to the front and rear views. A point exactly on the car's edge
// counts as the car and gives the top view.
int avmViewAt(int x, int y) {
    if (x < 0 || y < 0 || x >= kAvmPaneSplit || y >= kAvmHeight)
        return -1;
    if (y < kAvmCarTop)
        return kViewFront;
    if (y > kAvmCarBottom)
        return kViewRear;
    if (x < kAvmCarLeft)
        return kViewLeft;
    if (x > kAvmCarRight)
        return kViewRight;
    return kViewTop;
}

// The level rises as the obstacle gets closer. At 100 cm a middle sensor gives 2 and another
// sensor 0; at 30 cm they give 4 and 2. A negative distance gives 0.
int sensorLevel(Sensor sensor, int d) {
    if (d < 0)
        return 0;
    if (isMiddle(sensor))
        return d > 150 ? 0 : d > 100 ? 1 : d > 60 ? 2 : d > 30 ? 3 : 4;
    return d > 60 ? 0 : d > 30 ? 1 : 2;
}

Vehicle::Vehicle(Delivery delivery) : m_delivery(delivery) {
    // A warm car at the kerb: climate on at 22 degrees, PDC off, ignition on.
    auto& c = m_state.climate;
    c[kAc] = 1;
    c[kBlower] = 3;
    c[kAirMode] = 1;
    c[kDriverTemp] = 44;
    c[kPassengerTemp] = 44;
    c[kBlowerPassenger] = 3;
    c[kAirModePassenger] = 1;
    m_state.sensorDistance.fill(kNoObstacle);
    // -1 means no override; a value from 0 up would replace the measured level.
    m_state.sensorRaw.fill(-1);
    m_state.connection.fill(APP_COM_CONN_STS_CONNECTED);
    // publishServiceState expects m_mutex held. Publishing here makes the simulator's standing
    // values match this car before its first change.
    std::lock_guard<std::mutex> lock(m_mutex);
    publishServiceState();
}

Vehicle::~Vehicle() = default;

// The listener is not owned. Methods copy the pointer and call it after unlocking, so it must
// outlive calls already under way.
void Vehicle::setListener(Listener* listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = listener;
}

// Takes m_mutex itself, so it must not be called with the mutex held; callers close their locked
// block first.
Listener* Vehicle::listener() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listener;
}

// Returns a copy taken under the lock, so the fields belong to one moment.
State Vehicle::state() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

// The caller holds m_mutex, and the setters take the simulator's lock inside it. Code that holds
// the simulator's lock must therefore not call into Vehicle, or the two could deadlock.
void Vehicle::publishServiceState() {
    // The video and settings stand-ins answer their reads from the simulator.
    app_com_bsw_pdc_conn_sts_t conn;
    conn.bsw_1_conn = m_state.connection[kBsw1];
    conn.front_conn = m_state.connection[kPdcFront];
    conn.rear_conn = m_state.connection[kPdcRear];
    conn.h_front_conn = m_state.connection[kHighPdcFront];
    conn.h_rear_conn = m_state.connection[kHighPdcRear];
    sim::setConnStates(conn);
    sim::setBswSysInfo(m_state.bswSysInfo);
    sim::setReverseStatus(static_cast<uint8_t>(videoStatus(m_state)));
}

void Vehicle::setReplay(bool on) {
    // The flag is atomic because read and the setters test it without holding m_mutex.
    m_replay.store(on, std::memory_order_relaxed);
    if (Listener* l = listener())
        l->changed();
}

bool Vehicle::replaying() const {
    return m_replay.load(std::memory_order_relaxed);
}

namespace {
void deliver(const Outbox& out, Listener* listener, Delivery delivery) {
    for (const Notification& n : out.items) {
        // Told first, because with delivery on the calling thread the callback has already run
        // when the send returns.
        if (listener != nullptr)
            listener->notifying(n);
        switch (n.service) {
        case Service::CoreRpc:
            sim::notifyCoreRpc(static_cast<uint16_t>(n.code), n.payload, delivery);
            break;
        case Service::Video:
            sim::notifyVideo(static_cast<uint16_t>(n.code), static_cast<uint8_t>(n.value),
                             delivery);
            break;
        case Service::Common:
            sim::notifyCommon(static_cast<int>(n.code), n.value, delivery);
            break;
        case Service::Host:
            break;
        }
    }
    // Comes once after the whole batch, also for an empty one: a command that altered nothing has
    // still raised a counter in the state.
    if (listener != nullptr)
        listener->changed();
}
} // namespace

// --- what the plug-in reads ------------------------------------------------------

bool Vehicle::takeReadFault(uint16_t opcode, int* result, int* length) {
    // The caller holds m_mutex.
    auto it = m_readFaults.find(opcode);
    if (it == m_readFaults.end())
        return false;
    *result = it->second.result;
    *length = it->second.length;
    // A positive count is used up by reads: with 2, two reads fail and the second erases the
    // entry. A count of -1 is never lowered and lasts until setReadFault removes it.
    if (it->second.times > 0 && --it->second.times == 0)
        m_readFaults.erase(it);
    return true;
}

// The return value says whether there is an answer at all; result carries the call's own status.
// answerRead uses the reply only when this returns true.
bool Vehicle::read(uint16_t opcode, std::vector<uint8_t>& reply, int& result) {
    if (replaying()) {
        // Only the queued replies answer a replay: a read the capture did not
        // see fails, as a difference should.
        reply.clear();
        result = -1;
        if (Listener* l = listener())
            l->answered(opcode, reply, result);
        return false;
    }
    bool known = true;
    int faultResult = 0, faultLength = -1;
    bool faulty = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const State& s = m_state;
        // Taken before the opcode is looked at, so a counted fault is used up even by an opcode
        // the switch does not know. A replay returns earlier and uses up none.
        faulty = takeReadFault(opcode, &faultResult, &faultLength);
        switch (opcode) {
        case kClimateStatus:
            // The items fill the reply from byte 0 in their enumeration order, and the remaining
            // bytes stay zero, so kClimateItems must not exceed 25.
            reply.assign(25, 0);
            for (int i = 0; i < kClimateItems; ++i)
                reply[i] = s.climate[i];
            // A sleeping unit reports the climate as off.
            reply[kCcuOff] = s.climateUnitOn ? s.climate[kCcuOff] : 1;
            break;
        case kSeatStatus:
            // This order is written out because it is not the one of the seat command, where byte
            // i simply sets item i. Byte 0 stays zero.
            reply = {0, s.seat[kPassengerHeat], s.seat[kDriverVent], s.seat[kPassengerVent],
                     s.seat[kDriverHeat]};
            break;
        case kUnitState:
            reply = {static_cast<uint8_t>(s.climateUnitOn ? 1 : 0)};
            break;
        case kPdcStatus: {
            // The front middle sensors sit at bytes 16 and 17, apart from the other front values,
            // and bytes 8 to 15 stay zero. This layout differs from the frames built by pdcFrame.
            reply.assign(18, 0);
            reply[0] = static_cast<uint8_t>(s.pdcSystem[kFront]);
            reply[1] = static_cast<uint8_t>(s.sensorLevel[kFL]);
            reply[2] = static_cast<uint8_t>(s.sensorLevel[kFR]);
            reply[3] = static_cast<uint8_t>(s.pdcSystem[kRear]);
            reply[4] = static_cast<uint8_t>(s.sensorLevel[kRL]);
            reply[5] = static_cast<uint8_t>(s.sensorLevel[kRLM]);
            reply[6] = static_cast<uint8_t>(s.sensorLevel[kRR]);
            reply[7] = static_cast<uint8_t>(s.sensorLevel[kRRM]);
            reply[16] = static_cast<uint8_t>(s.sensorLevel[kFLM]);
            reply[17] = static_cast<uint8_t>(s.sensorLevel[kFRM]);
            break;
        }
        case kCoding:
            reply.assign(24, 0);
            // The three-bit variant occupies the top bits of byte 6: variant 1 gives 0x20 and
            // variant 5 gives 0xA0.
            reply[6] = static_cast<uint8_t>((s.pdcCoding & 0x07) << 5);
            break;
        case kIgnition:
            reply = {static_cast<uint8_t>(s.clampPower)};
            break;
        case kAvmState:
            reply = {0, 0, static_cast<uint8_t>(s.avmView), 0, 0};
            break;
        default:
            known = false;
            break;
        }
    }
    result = known ? 0 : -1;
    if (!known)
        reply.clear();
    if (faulty) {
        // A faulty unit answers even an opcode it does not know.
        known = true;
        // A nonzero result drops the data. A zero result can only shorten it: length 4 cuts the
        // 18-byte parking reply to its first 4 bytes, while 30 or -1 leaves it whole.
        result = faultResult;
        if (faultResult != 0)
            reply.clear();
        else if (faultLength >= 0 && static_cast<size_t>(faultLength) < reply.size())
            reply.resize(static_cast<size_t>(faultLength));
    }
    // Reported after unlocking, with the reply as the reader will get it, faults included.
    if (Listener* l = listener())
        l->answered(opcode, reply, result);
    return known;
}

// --- what the plug-in commands ---------------------------------------------------

void Vehicle::command(uint16_t opcode, const std::vector<uint8_t>& payload) {
    // Runs unlocked, because the methods called here take m_mutex themselves. An unknown opcode is
    // ignored.
    switch (opcode) {
    case kClimateCommand:
        applyClimateCommand(payload);
        break;
    case kSeatCommand:
        applySeatCommand(payload);
        break;
    case kAvmTouch:
        applyTouch(payload);
        break;
    case kUnitSwitch:
        // An empty payload names no state, so the unit is left as it is.
        if (!payload.empty())
            setClimateUnitOn(payload[0] != 0);
        break;
    case kVersionReport: {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_state.versionReport = payload;
        }
        if (Listener* l = listener())
            l->changed();
        break;
    }
    default:
        break;
    }
}

// A frame that is shorter than 18 bytes, or that meets a sleeping unit, is counted but changes
// nothing. As an example, 46 in byte 9 sets the driver to 23 degrees, and with SYNC on the
// passenger side follows.
void Vehicle::applyClimateCommand(const std::vector<uint8_t>& frame) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        State& s = m_state;
        ++s.climateCommands;
        if (s.climateUnitOn && frame.size() >= 18) {
            // Kept to compare with at the end, so a frame that changes several items sends one
            // notification and a frame that changes none sends none.
            const std::array<uint8_t, kClimateItems> before = s.climate;
            for (int b = 0; b < 18; ++b) {
                const int item = kCommandItem[b];
                if (item < 0 || frame[b] == kCommandFill[b])
                    continue;
                const int v = requested(item, frame[b]);
                if (v < 0)
                    continue;
                s.climate[item] = static_cast<uint8_t>(v);
                // SYNC makes the passenger side follow the driver; setting the
                // passenger temperature leaves SYNC and makes the climate dual.
                if (item == kSync && v == 1)
                    s.climate[kDual] = 0;
                // SYNC is byte 3 and this is byte 10, so a frame that carries both SYNC on and a
                // passenger temperature ends with SYNC off and the climate dual.
                if (item == kPassengerTemp) {
                    s.climate[kSync] = 0;
                    s.climate[kDual] = 1;
                }
            }
            // Done after the loop so that it uses the final driver temperature and the final SYNC
            // state, whatever the frame contained.
            if (s.climate[kSync] == 1)
                s.climate[kPassengerTemp] = s.climate[kDriverTemp];
            if (s.climate != before)
                out.core(kClimateChanged);
        }
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

void Vehicle::applySeatCommand(const std::vector<uint8_t>& frame) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        State& s = m_state;
        ++s.seatCommands;
        bool changed = false;
        // Byte i sets item i. Levels above 3 are skipped one by one, so {3, 9} sets the first item
        // and leaves the second; a short frame leaves the rest.
        for (int i = 0; i < kSeatItems && i < static_cast<int>(frame.size()); ++i) {
            if (frame[i] <= 3 && s.seat[i] != frame[i]) {
                s.seat[i] = frame[i];
                changed = true;
            }
        }
        if (changed)
            out.core(kSeatChanged);
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

// The frame holds x and y as signed 16-bit values, low byte first, then the touch kind. Bytes 0x2C
// 0x01 give 300, and 0xFF 0xFF gives -1.
void Vehicle::applyTouch(const std::vector<uint8_t>& frame) {
    if (frame.size() < 5)
        return;
    const int x = static_cast<int16_t>(frame[0] | (frame[1] << 8));
    const int y = static_cast<int16_t>(frame[2] | (frame[3] << 8));
    const int click = frame[4];
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        State& s = m_state;
        ++s.touches;
        // Only the starting point is kept here; the gesture is judged on release. A second press
        // starts over from its own point.
        if (click == kTouchPress) {
            m_touching = true;
            m_touchX = x;
            m_touchY = y;
        } else if (click == kTouchRelease && m_touching) {
            m_touching = false;
            const int dx = x - m_touchX, dy = y - m_touchY;
            int view = -1;
            // A tap chooses the view under the press point. A mostly horizontal swipe begun right
            // of the split steps the view: leftwards to the next, rightwards to the previous.
            // Adding kAvmViews - 1 steps back without going negative, so view 0 wraps to the last
            // one. The inner remainder brings a larger number stored by setAvmView into range.
            // Other gestures leave view at -1.
            if (std::abs(dx) <= kAvmTapSlop && std::abs(dy) <= kAvmTapSlop)
                view = avmViewAt(m_touchX, m_touchY);
            else if (m_touchX >= kAvmPaneSplit && std::abs(dx) >= kAvmSwipe &&
                     std::abs(dx) > std::abs(dy))
                view = ((s.avmView % kAvmViews) + (dx < 0 ? 1 : kAvmViews - 1)) % kAvmViews;
            if (view >= 0 && view != s.avmView) {
                s.avmView = view;
                out.core(kAvmViewChanged, {static_cast<uint8_t>(view)});
            }
        }
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

void Vehicle::pdcState(int state) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        State& s = m_state;
        s.pdcStateRequest = state;
        // A request of 1 wakes a side that is off, and 0 puts an active one to sleep. A side in
        // another status, or already as asked, is skipped and sends no frame.
        for (int side = kFront; side <= kRear; ++side) {
            const int old = s.pdcSystem[side];
            if (state == 1 && old == kPdcOff)
                s.pdcSystem[side] = kPdcActive;
            else if (state == 0 && old == kPdcActive)
                s.pdcSystem[side] = kPdcOff;
            else
                continue;
            // A side switched by request no longer belongs to reverse gear, so taking the gear out
            // later leaves it alone.
            s.pdcByReverse[side] = false;
            // Must come before pdcFrame, which copies the stored levels and does not compute them.
            updateSensorLevels(static_cast<Side>(side));
            out.core(side == kFront ? kPdcFrontFrame : kPdcRearFrame,
                     pdcFrame(static_cast<Side>(side)));
        }
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

void Vehicle::aboxStatus(const app_com_abox_setting_status_t& record) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Of the whole record, just this field is kept in the state.
        m_state.aboxStartMute = record.start_mute_mhu_state;
    }
    if (Listener* l = listener())
        l->changed();
}

void Vehicle::hmiStatus(int status) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.hmiStatus = status;
    }
    if (Listener* l = listener())
        l->changed();
}

// --- vehicle side ----------------------------------------------------------------

void Vehicle::updateSensorLevels(Side side) {
    // The caller holds m_mutex. A raw override wins even over a sleeping unit; after it come the
    // off state, a sensor fault and finally the distance.
    State& s = m_state;
    // Relies on the four sensors of a side being numbered consecutively from kFL and from kRL.
    const int first = side == kFront ? kFL : kRL;
    for (int i = first; i < first + 4; ++i) {
        const Sensor sensor = static_cast<Sensor>(i);
        if (s.sensorRaw[i] >= 0)
            s.sensorLevel[i] = s.sensorRaw[i];
        else if (s.pdcSystem[side] == kPdcOff)
            s.sensorLevel[i] = 0; // a sleeping unit measures nothing
        else if (s.sensorFault[i])
            s.sensorLevel[i] = kSensorFault;
        else
            s.sensorLevel[i] = sensorLevel(sensor, s.sensorDistance[i]);
    }
}

// The caller holds m_mutex and has brought the side's levels up to date. The rear frame has 20
// bytes and the front one 12; bytes not set here are zero.
std::vector<uint8_t> Vehicle::pdcFrame(Side side) const {
    const State& s = m_state;
    auto b = [&](int sensor) { return static_cast<uint8_t>(s.sensorLevel[sensor]); };
    const uint8_t sys = static_cast<uint8_t>(s.pdcSystem[side]);
    if (side == kRear) {
        std::vector<uint8_t> f(20, 0);
        f[0] = sys;
        f[1] = b(kRL);
        f[2] = b(kRLM);
        f[3] = b(kRR);
        f[4] = b(kRRM);
        return f;
    }
    std::vector<uint8_t> f(12, 0);
    // Without LIN the front unit sends its own short frame, with LIN the front
    // values travel behind the gateway's five bytes.
    const int at = s.pdcCoding == 1 ? 0 : 5;
    // With coding 1 the system status is byte 0, the outer sensors are 1 and 2, the middle ones 4
    // and 5, and byte 3 stays zero. With another coding the same values fill bytes 5 to 9 without
    // a gap.
    f[at + 0] = sys;
    f[at + 1] = b(kFL);
    f[at + 2] = b(kFR);
    f[at + (s.pdcCoding == 1 ? 4 : 3)] = b(kFLM);
    f[at + (s.pdcCoding == 1 ? 5 : 4)] = b(kFRM);
    return f;
}

void Vehicle::setReverse(bool engaged) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        State& s = m_state;
        if (s.reverse == engaged)
            return;
        s.reverse = engaged;
        // Published before the notification goes out, so a callback that reads the status back
        // finds the new one.
        publishServiceState();
        out.video(videoStatus(s));
        // Reverse gear wakes the parking aid; it sleeps again with the gear.
        for (int side = kFront; side <= kRear; ++side) {
            // Only a side that was off is marked as woken by the gear. A side already running
            // keeps its status when reverse is taken out.
            if (engaged && s.pdcSystem[side] == kPdcOff) {
                s.pdcSystem[side] = kPdcActive;
                s.pdcByReverse[side] = true;
            } else if (!engaged && s.pdcByReverse[side]) {
                s.pdcByReverse[side] = false;
                if (s.pdcSystem[side] == kPdcActive)
                    s.pdcSystem[side] = kPdcOff;
            } else {
                continue;
            }
            updateSensorLevels(static_cast<Side>(side));
            out.core(side == kFront ? kPdcFrontFrame : kPdcRearFrame,
                     pdcFrame(static_cast<Side>(side)));
        }
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

void Vehicle::setCameraSignal(bool present) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        State& s = m_state;
        if (s.cameraSignal == present)
            return;
        s.cameraSignal = present;
        publishServiceState();
        // Without reverse the video status is off either way, so there is nothing to announce.
        if (s.reverse)
            out.video(videoStatus(s));
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

// Sends the side's frame even when the status is unchanged. Clearing pdcByReverse keeps the chosen
// status when reverse is disengaged later.
void Vehicle::setPdcSystem(Side side, int status) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.pdcSystem[side] = status;
        m_state.pdcByReverse[side] = false;
        updateSensorLevels(side);
        out.core(side == kFront ? kPdcFrontFrame : kPdcRearFrame, pdcFrame(side));
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

// A sensor's unit sends its side's frame when what it reports changes, or
// always when sendAlways.
void Vehicle::changeSensor(Sensor sensor, bool sendAlways, const std::function<void()>& change) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Side side = sideOf(sensor);
        // The reported levels are compared, not the inputs: an outer sensor moving from 40 to 50
        // cm stays at level 1 and sends nothing.
        const std::array<int, kSensors> before = m_state.sensorLevel;
        // Runs with m_mutex held, so the change may touch m_state but must not call a method that
        // locks.
        change();
        updateSensorLevels(side);
        if (sendAlways || m_state.sensorLevel != before)
            out.core(side == kFront ? kPdcFrontFrame : kPdcRearFrame, pdcFrame(side));
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

void Vehicle::setSensorDistance(Sensor sensor, int distanceCm) {
    changeSensor(sensor, false, [&] {
        // A negative distance means that nothing is in range.
        m_state.sensorDistance[sensor] = distanceCm < 0 ? kNoObstacle : distanceCm;
    });
}

void Vehicle::setSensorFault(Sensor sensor, bool faulty) {
    changeSensor(sensor, false, [&] { m_state.sensorFault[sensor] = faulty; });
}

void Vehicle::setSensorRaw(Sensor sensor, int level) {
    // Sends a frame even for a repeated level. A negative level removes the override, and others
    // keep their low byte, so 300 becomes 44.
    changeSensor(sensor, true,
                 [&] { m_state.sensorRaw[sensor] = level < 0 ? -1 : (level & 0xFF); });
}

void Vehicle::setPdcCoding(int variant) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Three bits are kept, as many as the coding reply can hold. No frame is sent; the next
        // front frame uses the new layout.
        m_state.pdcCoding = variant & 0x07;
    }
    if (Listener* l = listener())
        l->changed();
}

// Also reached through the unit switch command, where a repeat of the current state is not
// announced. The climate values are kept while the unit sleeps, and read reports them with kCcuOff
// set.
void Vehicle::setClimateUnitOn(bool on) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state.climateUnitOn == on)
            return;
        m_state.climateUnitOn = on;
        out.core(kUnitChanged, {static_cast<uint8_t>(on ? 1 : 0)});
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

// Writes the status value directly, without the SYNC and dual coupling of applyClimateCommand, and
// announces it even if it is unchanged.
void Vehicle::setClimateItem(ClimateItem item, int value) {
    if (item < 0 || item >= kClimateItems)
        return;
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.climate[item] = static_cast<uint8_t>(value);
        out.core(kClimateChanged);
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

void Vehicle::setSeatItem(SeatItem item, int value) {
    if (item < 0 || item >= kSeatItems)
        return;
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.seat[item] = static_cast<uint8_t>(value);
        out.core(kSeatChanged);
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

// The same value answers ignition reads, there as a single byte.
void Vehicle::setClampPower(int state) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.clampPower = state;
        out.common(APP_COMM_ID_CLAMP_POWER, state);
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

void Vehicle::setConnection(Connection which, int state) {
    if (which < 0 || which >= kConnections)
        return;
    // In the order of Connection; -1 marks an entry without a callback id.
    static const int kIds[kConnections] = {-1, APP_COMM_ID_PDC_FRONT_CONN,
                                           APP_COMM_ID_PDC_REAR_CONN, APP_COMM_ID_H_PDC_FRONT_CONN,
                                           APP_COMM_ID_H_PDC_REAR_CONN};
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.connection[which] = state;
        // Published before the callback, so that reading the connection states from inside it
        // gives the new value.
        publishServiceState();
        // The service has no callback id for the BSW unit.
        if (kIds[which] >= 0)
            out.common(kIds[which], state);
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

// Sends no notification; the new value is found at the next read.
void Vehicle::setBswSysInfo(int value) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.bswSysInfo = value;
        publishServiceState();
    }
    if (Listener* l = listener())
        l->changed();
}

void Vehicle::setAvmView(int view) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // State and payload both keep the low byte, so 258 becomes view 2 in each. The view is
        // announced even if it was already showing.
        m_state.avmView = view & 0xFF;
        out.core(kAvmViewChanged, {static_cast<uint8_t>(view)});
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

void Vehicle::lineToolQuery(int kind) {
    Outbox out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The state keeps the full number, while the payload below carries its low byte.
        m_state.lineToolKind = kind;
        out.core(kVersionQuery, {static_cast<uint8_t>(kind)});
    }
    // A replay announces nothing of its own.
    if (!replaying())
        deliver(out, listener(), m_delivery);
}

// Sends without touching the state, and also during a replay. An oversized payload is refused
// before anything is sent, and error may be null if the reason is not wanted.
bool Vehicle::notifyRaw(uint16_t opcode, const std::vector<uint8_t>& payload, std::string* error) {
    const std::string why = notifyPayloadError(payload.size());
    if (!why.empty()) {
        if (error != nullptr)
            *error = why;
        return false;
    }
    Outbox out;
    out.core(opcode, payload);
    deliver(out, listener(), m_delivery);
    return true;
}

void Vehicle::notifyVideo(int kind, int status) {
    Outbox out;
    // Cut to the widths that the simulator's video notification takes, 16 bits for the kind and 8
    // for the status, so the listener sees the values that are sent.
    out.video(status & 0xFF, static_cast<unsigned>(kind & 0xFFFF));
    deliver(out, listener(), m_delivery);
}

void Vehicle::notifyCommon(int id, int state) {
    Outbox out;
    out.common(id, state);
    deliver(out, listener(), m_delivery);
}

// A count of 0 removes the fault, a negative one makes it lasting, and a new fault replaces the
// old one together with what was left of its count.
void Vehicle::setReadFault(uint16_t opcode, int result, int length, int times) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (times == 0)
            m_readFaults.erase(opcode);
        else
            m_readFaults[opcode] = ReadFault{result, length, times < 0 ? -1 : times};
    }
    if (Listener* l = listener())
        l->changed();
}

// Held by the simulator, not in m_state. While a service is down the car goes on changing and its
// notifications for that service are dropped, with no catching up afterwards.
void Vehicle::setServiceUp(Service service, bool up) {
    sim::setServiceUp(service, up);
    if (Listener* l = listener()) {
        l->serviceChanged(service, up);
        l->changed();
    }
}

} // namespace vehicle
} // namespace sim
