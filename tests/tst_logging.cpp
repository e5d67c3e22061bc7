// The plug-in's debug stream: its own category "acctrl", written only when
// both it and the default category allow debug output, so that a host can
// quiet the plug-in alone, and a rule that quiets the default category still
// quiets it as well. The texts and their source context stay as they were.
//
// The rules come from QLoggingCategory::setFilterRules here; CTest runs the
// binary once more with QT_LOGGING_RULES="acctrl.debug=false" in the
// environment (AC_LOG_ENV_RULES), which environmentRule() checks.

#include <QtTest>

#include <mutex>

#include "plugin_fixture.h"

namespace {

struct Line {
    QString category;
    QString text;
    QString function;
};

std::mutex g_mutex;
QList<Line> g_lines;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtDebugMsg)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines << Line{QString::fromLatin1(context.category), text,
                    QString::fromLatin1(context.function)};
}

// Lines written while the plug-in reads the PDC status, and one line of the
// host's own in the default category.
QList<Line> capture() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_lines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(handler);
    CACLib::instance()->getPDCInfo();
    qDebug("host line");
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lines;
}

int countText(const QList<Line>& lines, const QString& category, const QString& text) {
    int n = 0;
    for (const Line& l : lines)
        n += l.category == category && l.text == text ? 1 : 0;
    return n;
}

bool fromEnvironment() {
    return !qEnvironmentVariableIsEmpty("AC_LOG_ENV_RULES");
}

} // namespace

class tst_Logging : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void filterRules_data();
    void filterRules();
    void environmentRule();

private:
    QQmlEngine m_engine;
};

void tst_Logging::initTestCase() {
    sim::reset();
    sim::setReply(sim::codes::kPdcStatus, std::vector<uint8_t>(18, 0));
    QVERIFY(fixture::startPlugin(m_engine) != nullptr);
}

void tst_Logging::cleanup() {
    QLoggingCategory::setFilterRules(QString());
}

void tst_Logging::filterRules_data() {
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("plugin"); // the plug-in's lines are written
    QTest::addColumn<bool>("host");   // the host's default-category line is written

    QTest::newRow("no rule") << "" << true << true;
    QTest::newRow("acctrl.debug=false") << "acctrl.debug=false" << false << true;
    QTest::newRow("default.debug=false") << "default.debug=false" << false << false;
    QTest::newRow("both true") << "default.debug=true\nacctrl.debug=true" << true << true;
    QTest::newRow("*.debug=false") << "*.debug=false" << false << false;
    QTest::newRow("*.debug=false, default back on")
        << "*.debug=false\ndefault.debug=true" << false << true;
    QTest::newRow("*.debug=false, both back on")
        << "*.debug=false\ndefault.debug=true\nacctrl.debug=true" << true << true;
    QTest::newRow("acctrl=false") << "acctrl=false" << false << true;
}

void tst_Logging::filterRules() {
    if (fromEnvironment())
        QSKIP("the environment's rule takes precedence over setFilterRules");
    QFETCH(QString, rules);
    QFETCH(bool, plugin);
    QFETCH(bool, host);
    QLoggingCategory::setFilterRules(rules);
    const QList<Line> lines = capture();

    QCOMPARE(countText(lines, "acctrl", "CACLib::getPDCInfo()"), plugin ? 1 : 0);
    QCOMPARE(countText(lines, "default", "host line"), host ? 1 : 0);
    int pluginLines = 0;
    for (const Line& l : lines) {
        if (l.text == "host line")
            continue;
        ++pluginLines;
        QCOMPARE(l.category, QString("acctrl"));
        // The bridge's read, then the controller's slots it signals.
        QVERIFY2(l.function.contains(pluginLines == 1 ? "CACLib::getPDCInfo" : "::"),
                 qPrintable(l.function));
    }
    // The status read traces its call, the 18 reply bytes and the records.
    QCOMPARE(pluginLines > 18, plugin);
}

void tst_Logging::environmentRule() {
    if (!fromEnvironment())
        QSKIP("runs with AC_LOG_ENV_RULES set (a CTest of its own)");
    QCOMPARE(qgetenv("QT_LOGGING_RULES"), QByteArray("acctrl.debug=false"));
    const QList<Line> lines = capture();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].category, QString("default"));
    QCOMPARE(lines[0].text, QString("host line"));
}

int main(int argc, char** argv) {
    // The suite's default.debug=false would override every rule set here.
    const QByteArray rules = qgetenv("AC_LOG_ENV_RULES");
    if (rules.isEmpty())
        qunsetenv("QT_LOGGING_RULES");
    else
        qputenv("QT_LOGGING_RULES", rules);
    QCoreApplication app(argc, argv);
    tst_Logging t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_logging.moc"
