// Signals the controller emits inside CreateAppControl, before the host holds
// it: captured in order, with their arguments, and nothing after the capture.

#include <QQmlEngine>
#include <QtTest>

#include "base/startup_signals.h"
#include "plugin_fixture.h"
#include "signal_recorder.h"
#include "sim_control.h"

class tst_StartupSignals : public QObject {
    Q_OBJECT
private slots:
    void startUpIsSeen();
};

void tst_StartupSignals::startUpIsSeen() {
    // The car starts in reverse with the camera on: the controller announces it
    // while it starts.
    sim::setReverseStatus(1);
    QQmlEngine engine;
    QObject* ctrl = nullptr;
    QVector<host::CapturedSignal> seen;
    {
        host::StartupSignals capture;
        host::StartupSignals second; // a second capture at the same time sees nothing
        ctrl = fixture::startPlugin(engine);
        QVERIFY(ctrl != nullptr);
        QVERIFY(second.take(ctrl).isEmpty());
        seen = capture.take(ctrl);
        // After take nothing more is kept.
        QMetaObject::invokeMethod(ctrl, "setAdjustmentPageStatus");
        QVERIFY(capture.take(ctrl).isEmpty());
    }
    QStringList names;
    for (const host::CapturedSignal& s : seen) {
        names << s.name;
        QCOMPARE(s.sender, ctrl);
        QCOMPARE(s.thread, QThread::currentThread());
    }
    QVERIFY2(names.contains("cvbsStatusOn"), qPrintable(names.join(' ')));
    // Attaching again emits the same signals, now to a connected recorder.
    SignalRecorder after(ctrl);
    QMetaObject::invokeMethod(ctrl, "registerCallBack");
    QCOMPARE(names, after.names());
}

QTEST_MAIN(tst_StartupSignals)
#include "tst_startup_signals.moc"
