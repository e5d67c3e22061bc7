#include "plugin_universe.h"

#include <set>

#include "ACCtrl.h"
#include "app_common.h"
#include "logic/pdc_codec.h"
#include "sim_control.h"
#include "trace.h"

namespace coverage {

QVector<OpcodeEntry> opcodeTable() {
    // Every opcode the platform gives a meaning; the plug-in sends those it
    // reads or commands, and is told the rest.
    QVector<OpcodeEntry> out;
    for (int op = 0; op <= 0xFFFF; ++op) {
        if (host::opcodeMeaning(static_cast<unsigned>(op)).isEmpty())
            continue;
        const uint16_t code = static_cast<uint16_t>(op);
        out.push_back({op, sim::replySize(code) != 0 || sim::commandSize(code) != 0});
    }
    return out;
}

ValueTables pluginValueTables() {
    ValueTables t;
    std::set<int> codes;
    for (int corner = 0; corner < 256; ++corner)
        for (int middle = 0; middle < 256; ++middle) {
            const int code = pdc::zoneCode(corner, middle, -1);
            if (code >= 0)
                codes.insert(code);
        }
    t.zoneCodes = QList<int>(codes.begin(), codes.end());
    t.connectionStates = {APP_COM_CONN_STS_DISCONNECTED, APP_COM_CONN_STS_CONNECTED,
                          APP_COM_CONN_STS_FAULT};
    return t;
}

Universe pluginUniverse() {
    return interfaceUniverse(CACCtrl::staticMetaObject, opcodeTable(), pluginValueTables());
}

} // namespace coverage
