// The trace's line for each platform call the stand-ins record: every name of
// the stand-ins' table (sim_calls.h) has a line of its own, and a name of no
// row reads as a plain call.

#include <QtTest>

#include <cstring>

#include "outputs/trace.h"
#include "sim_calls.h"

namespace {

struct Row {
    const char* function;
    unsigned opcode;
    int value;
    const char* kind;
    const char* textStart;
};

// Against the vehicle's state as it starts: no reverse gear, BSW system info 1.
const Row kRows[] = {
    {"core_rpc_attach", 0, 0, "attach", "> attach (ok)"},
    {"core_rpc_reg_callback_signal", 0, 0, "register", "> register notification callback"},
    {"core_rpc_get_info", 1883, 0, "read", "> read    1883"},
    {"core_rpc_send_command", 1882, 0, "command", "> command 1882"},
    {"app_v4l_attach", 0, -1, "attach", "> attach (failed)"},
    {"app_v4l_register_callback", 0, 0, "register", "> register notification callback"},
    {"app_v4l_get_reverse_status", 0, 0, "read", "> read    reverse status -> 0"},
    {"app_v4l_set_hmi_status", 0, 1, "set", "> set HMI status 1"},
    {"app_common_attach", 0, 0, "attach", "> attach (ok)"},
    {"app_common_register_callback", 7, 0, "register", "> register callback 7"},
    {"app_common_get_bsw_pdc_conn_sts", 0, 0, "read", "> read    connection states -> bsw 0"},
    {"app_common_get_bsw_sys_info", 0, 0, "read", "> read    BSW system info -> 1"},
    {"app_common_set_pdc_state", 0, 2, "set", "> set PDC state 2"},
    {"app_common_set_abox_setting_status", 0, 1, "set", "> set A-box status, start mute 1"},
    {"connectionACCtrl", 0, 0, "connect", "> connect to the message transfer"},
    {"a_call_of_no_row", 0, 0, "call", "> a_call_of_no_row"},
};

} // namespace

class tst_TraceRecords : public QObject {
    Q_OBJECT
private slots:
    void describes_data();
    void describes();
    void everyCallHasARow();
};

void tst_TraceRecords::describes_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<unsigned>("opcode");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("textStart");
    for (const Row& r : kRows)
        QTest::newRow(r.function) << QString::fromLatin1(r.function) << r.opcode << r.value
                                  << QString::fromLatin1(r.kind)
                                  << QString::fromLatin1(r.textStart);
}

void tst_TraceRecords::describes() {
    QFETCH(QString, function);
    QFETCH(unsigned, opcode);
    QFETCH(int, value);
    QFETCH(QString, kind);
    QFETCH(QString, textStart);
    sim::Record r;
    r.function = function.toStdString();
    r.opcode = opcode;
    r.value = value;
    const host::TraceEvent e = host::describeRecord(r, sim::vehicle::State{});
    QCOMPARE(e.kind, kind);
    QVERIFY2(e.text.startsWith(textStart), qPrintable(e.text));
}

// A call added to the stand-ins' table needs a row above, and so a line of
// its own in the trace.
void tst_TraceRecords::everyCallHasARow() {
    for (const sim::calls::Row& call : sim::calls::kTable) {
        bool found = false;
        for (const Row& r : kRows)
            found = found || std::strcmp(r.function, call.name) == 0;
        QVERIFY2(found, call.name);
    }
}

QTEST_GUILESS_MAIN(tst_TraceRecords)
#include "tst_trace_records.moc"
