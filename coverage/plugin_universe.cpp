/*
 * Supplies interfaceUniverse() with this plug-in's data: the controller's static meta-object, the
 * opcodes with their direction, and the values that zone codes and connection states can take.
 */
#include "plugin_universe.h"

#include <algorithm>
#include <set>

#include "ACCtrl.h"
#include "app_common.h"
#include "logic/pdc_codec.h"
#include "sim_codes.h"

namespace coverage {

QVector<OpcodeEntry> opcodeTable() {
    // The platform's table of message codes: the plug-in sends those it reads
    // or commands, and is told the rest.
    QVector<OpcodeEntry> out;
    for (const sim::codes::Info& i : sim::codes::kTable)
        out.push_back({i.code, i.kind != sim::codes::Kind::Notify});
    // interfaceUniverse() keeps the order it is given, so this sort sets the order of opcodes in
    // its lists.
    std::sort(out.begin(), out.end(),
              [](const OpcodeEntry& a, const OpcodeEntry& b) { return a.opcode < b.opcode; });
    return out;
}

ValueTables pluginValueTables() {
    ValueTables t;
    std::set<int> codes;
    for (int corner = 0; corner < 256; ++corner)
        for (int middle = 0; middle < 256; ++middle) {
            // Tries all 65536 pairs of byte values. Negative results are dropped, and the set
            // removes repeats and yields the codes in ascending order.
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
