// Loads the plug-in by path the way the HMI host does and checks what it
// publishes and reports.

#include <QLibrary>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include "sim_control.h"

namespace {
using CreateFn = void (*)(void*, const QString&, void (*)(void*, int), void*);
using DestroyFn = void (*)();

// What a create callback received. The result starts at -1 and the count at 0, so a callback that
// was not called cannot pass for the expected result 1.
struct Report {
    int calls = 0;
    void* datum = nullptr;
    int result = -1;
};
Report g_first, g_second;
void firstCallback(void* d, int r) {
    ++g_first.calls, g_first.datum = d, g_first.result = r;
}
void secondCallback(void* d, int r) {
    ++g_second.calls, g_second.datum = d, g_second.result = r;
}
int g_datumA, g_datumB;
} // namespace

// The tests are one sequence and rely on Qt Test running the slots in declaration order: the first
// stores m_ctrl, the second expects the same object under another name in a second engine, and the
// last calls it after DestroyAppControl.
class tst_PluginLoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstCreatePublishesAndReports();
    void secondCreateReusesController();
    void destroyLeavesEverythingInPlace();

private:
    QLibrary m_lib{QStringLiteral(AC_PLUGIN_PATH)};
    CreateFn m_create = nullptr;
    QQmlEngine m_engineA, m_engineB;
    QObject* m_ctrl = nullptr;
};

void tst_PluginLoad::initTestCase() {
    QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
    // resolve() looks up the plain symbol name, so both entry points need C linkage. Nothing
    // checks the signature behind the cast: CreateFn has to be kept in step with the plug-in by
    // hand.
    m_create = reinterpret_cast<CreateFn>(m_lib.resolve("CreateAppControl"));
    QVERIFY2(m_create != nullptr, "CreateAppControl is not exported unmangled");
    QVERIFY(m_lib.resolve("DestroyAppControl") != nullptr);
}

void tst_PluginLoad::firstCreatePublishesAndReports() {
    sim::clearRecords();
    m_create(m_engineA.rootContext(), QStringLiteral("acCtrl"), firstCallback, &g_datumA);

    QCOMPARE(g_first.calls, 1);
    QCOMPARE(g_first.datum, static_cast<void*>(&g_datumA));
    QCOMPARE(g_first.result, 1);

    // The property is read straight after the call, so the controller has to be published before
    // CreateAppControl returns.
    m_ctrl = m_engineA.rootContext()->contextProperty("acCtrl").value<QObject*>();
    QVERIFY(m_ctrl != nullptr);
    QCOMPARE(m_ctrl->metaObject()->className(), "CACCtrl");
    QVERIFY(m_ctrl->inherits("CAppControl"));
    QVERIFY(!sim::records("app_v4l_attach").empty());
    QCOMPARE(sim::records("connectionACCtrl").size(), size_t(1));
}

void tst_PluginLoad::secondCreateReusesController() {
    // Cleared so that the record counts below belong to the second creation alone. g_first is
    // kept, and its count of 1 is from the test before.
    sim::clearRecords();
    m_create(m_engineB.rootContext(), QStringLiteral("climate"), secondCallback, &g_datumB);

    QCOMPARE(g_first.calls, 1); // the old callback is not called again
    QCOMPARE(g_second.calls, 1);
    QCOMPARE(g_second.datum, static_cast<void*>(&g_datumB));
    QCOMPARE(g_second.result, 1);

    QObject* again = m_engineB.rootContext()->contextProperty("climate").value<QObject*>();
    QCOMPARE(again, m_ctrl);
    // startApp ran again: the bridge attached and registered its callbacks anew.
    QCOMPARE(sim::records("core_rpc_attach").size(), size_t(1));
    QCOMPARE(sim::records("core_rpc_reg_callback_signal").size(), size_t(1));
    QCOMPARE(sim::records("app_common_register_callback").size(), size_t(5));
    QCOMPARE(sim::records("connectionACCtrl").size(), size_t(1));
}

void tst_PluginLoad::destroyLeavesEverythingInPlace() {
    auto destroy = reinterpret_cast<DestroyFn>(m_lib.resolve("DestroyAppControl"));
    destroy();
    QPointer<QObject> ctrl(m_ctrl);
    QCoreApplication::processEvents();
    QVERIFY(!ctrl.isNull());
    QVERIFY(sim::hasCoreRpcCallback());
    QVERIFY(sim::hasVideoCallback());
    QVERIFY(sim::hasCommonCallback(45));
    // The controller still answers through its meta-object.
    int zone = 99;
    // zone starts at 99, so the 0 must have been written by the call; success of invokeMethod
    // alone would not show that.
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "getPDCFrontSystemStatus", Q_RETURN_ARG(int, zone)));
    QCOMPARE(zone, 0);
}

QTEST_MAIN(tst_PluginLoad)
#include "tst_plugin_load.moc"
