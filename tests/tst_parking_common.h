#ifndef TST_PARKING_COMMON_H
#define TST_PARKING_COMMON_H

// Helpers shared by the parking and video tests: frame builders, re-attachment
// to a scripted vehicle and a capture of the plug-in's debug-stream lines.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

#include "ACCtrl.h"
#include "ACTypes.h"
#include "plugin_fixture.h"
#include "sim_control.h"

namespace parking {

constexpr uint16_t kFrontOpcode = sim::codes::kPdcFrontFrame;
constexpr uint16_t kRearOpcode = sim::codes::kPdcRearFrame;
constexpr uint16_t kStatusOpcode = sim::codes::kPdcStatus;
constexpr uint16_t kCodingOpcode = sim::codes::kCoding;

// Coding byte 6 whose bits 7 to 5 give the PDC variant.
constexpr uint8_t kCodingByteNoLin = 0x20; // variant 1
constexpr uint8_t kCodingByteLin = 0xE0;   // variant 7
constexpr uint8_t kCodingByteZero = 0x1F;  // variant 0, other bits set

struct Front {
    int sys, fl, fr, flm, frm;
};
struct Rear {
    int sys, rl, rlm, rr, rrm;
};

inline std::vector<uint8_t> codingReply(uint8_t byte6) {
    std::vector<uint8_t> r(24, 0);
    r[6] = byte6;
    return r;
}

// A front notification in the layout of the variant (1: no LIN, else LIN).
inline std::vector<uint8_t> frontFrame(int variant, const Front& f) {
    if (variant == 1)
        return fixture::bytes({f.sys, f.fl, f.fr, 0, f.flm, f.frm});
    return fixture::bytes({0, 0, 0, 0, 0, f.sys, f.fl, f.fr, f.flm, f.frm});
}

inline std::vector<uint8_t> rearFrame(const Rear& r) {
    return fixture::bytes({r.sys, r.rl, r.rlm, r.rr, r.rrm});
}

inline QString str(const pdc_f_t& f) {
    return QString::asprintf("sys=%d fl=%d fr=%d flm=%d frm=%d coding=%u", f.frontSystemStatus,
                             f.flStatus, f.frStatus, f.flmStatus, f.frmStatus, f.pdcCoding);
}

inline QString str(const pdc_r_t& r) {
    return QString::asprintf("sys=%d rl=%d rlm=%d rr=%d rrm=%d", r.rearSystemStatus, r.rlStatus,
                             r.rlmStatus, r.rrStatus, r.rrmStatus);
}

// Resets the vehicle, scripts the coding and PDC status reads and attaches the
// plug-in again, as QML's registerCallBack() does. Records and log start empty.
inline void reattach(CACCtrl* ctrl, uint8_t codingByte6,
                     const std::vector<uint8_t>& status = std::vector<uint8_t>(18, 0),
                     int statusResult = 0, int statusLength = -1) {
    sim::reset();
    sim::setReply(kCodingOpcode, codingReply(codingByte6));
    sim::setReply(kStatusOpcode, status, statusResult, statusLength);
    ctrl->registerCallBack();
    fixture::settle();
    sim::clearRecords();
    sim::clearLog();
}

// Turns the default category's debug stream on and captures its lines while
// alive; other messages go to the handler that was installed before.
class DebugCapture {
public:
    DebugCapture() {
        QLoggingCategory* category = QLoggingCategory::defaultCategory();
        m_wasEnabled = category->isDebugEnabled();
        {
            std::lock_guard<std::mutex> lock(store().mutex);
            store().lines.clear();
        }
        store().previous = qInstallMessageHandler(&DebugCapture::handler);
        category->setEnabled(QtDebugMsg, true);
    }
    ~DebugCapture() {
        QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, m_wasEnabled);
        qInstallMessageHandler(store().previous);
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    QStringList lines() const {
        std::lock_guard<std::mutex> lock(store().mutex);
        return store().lines;
    }
    QStringList startingWith(const QString& prefix) const {
        QStringList out;
        for (const QString& l : lines())
            if (l.startsWith(prefix))
                out << l;
        return out;
    }

private:
    struct Store {
        std::mutex mutex;
        QStringList lines;
        QtMessageHandler previous = nullptr;
    };
    static Store& store() {
        static Store s;
        return s;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtDebugMsg) {
            std::lock_guard<std::mutex> lock(store().mutex);
            store().lines << text;
            return;
        }
        if (store().previous != nullptr)
            store().previous(type, context, text);
    }
    bool m_wasEnabled = false;
};

} // namespace parking

#endif
