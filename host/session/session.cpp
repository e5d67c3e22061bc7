#include "session/session.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPixmap>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTouchEvent>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "screens/find_item.h"
#include "outputs/output.h"

namespace host {

namespace v = sim::vehicle;

namespace {
// Bytes are levels and states: numbers, not characters.
template <size_t N> QVariantList toList(const std::array<uint8_t, N>& a) {
    QVariantList l;
    for (uint8_t b : a)
        l << int(b);
    return l;
}
template <class T, size_t N> QVariantList toList(const std::array<T, N>& a) {
    QVariantList l;
    for (const T& x : a)
        l << QVariant::fromValue(x);
    return l;
}

QString number(double x) {
    return QString::number(x, 'g', 7);
}

// The item a touch at scenePos lands on: the topmost visible one under it.
QQuickItem* topItemAt(QQuickItem* item, const QPointF& scenePos) {
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QQuickItem* child = *it;
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        if (QQuickItem* hit = topItemAt(child, scenePos))
            return hit;
    }
    return item->contains(item->mapFromScene(scenePos)) ? item : nullptr;
}

void errorLine(const QString& message) {
    std::fprintf(stderr, "hmi-host: %s\n", message.toUtf8().constData());
}
} // namespace

// --- the panel's view of the vehicle ------------------------------------------------

VehicleModel::VehicleModel(Session* session) : m_session(session) {}

QVariantMap VehicleModel::state() const {
    const v::State s = m_session->vehicle().state();
    QVariantMap m;
    m["climate"] = toList(s.climate);
    m["climateUnitOn"] = s.climateUnitOn;
    m["seat"] = toList(s.seat);
    m["pdcFront"] = s.pdcSystem[v::kFront];
    m["pdcRear"] = s.pdcSystem[v::kRear];
    m["sensorDistance"] = toList(s.sensorDistance);
    m["sensorLevel"] = toList(s.sensorLevel);
    m["sensorFault"] = toList(s.sensorFault);
    m["pdcCoding"] = s.pdcCoding;
    m["reverse"] = s.reverse;
    m["cameraSignal"] = s.cameraSignal;
    m["clampPower"] = s.clampPower;
    m["connection"] = toList(s.connection);
    m["bswSysInfo"] = s.bswSysInfo;
    m["avmView"] = s.avmView;
    m["aboxStartMute"] = s.aboxStartMute;
    m["hmiStatus"] = s.hmiStatus;
    m["pdcStateRequest"] = s.pdcStateRequest;
    m["lineToolKind"] = s.lineToolKind;
    m["versionReport"] = hexBytes(s.versionReport);
    m["climateCommands"] = s.climateCommands;
    m["seatCommands"] = s.seatCommands;
    m["touches"] = s.touches;
    return m;
}

QVariantMap VehicleModel::avmLayout() const {
    QVariantMap m;
    m["width"] = v::kAvmWidth;
    m["height"] = v::kAvmHeight;
    m["split"] = v::kAvmPaneSplit;
    m["carLeft"] = v::kAvmCarLeft;
    m["carRight"] = v::kAvmCarRight;
    m["carTop"] = v::kAvmCarTop;
    m["carBottom"] = v::kAvmCarBottom;
    m["press"] = v::kTouchPress;
    m["release"] = v::kTouchRelease;
    m["move"] = v::kTouchMove;
    return m;
}

QString VehicleModel::command(const QString& line) {
    Command c;
    QString error;
    if (!parseCommand(splitWords(line), &c, &error)) {
        errorLine(QStringLiteral("panel: %1").arg(error));
        return error;
    }
    auto result = std::make_shared<QString>();
    m_session->submit(c, m_session->console(), [result](bool ok, const QString& message) {
        if (!ok) {
            errorLine(QStringLiteral("panel: %1").arg(message));
            *result = message;
        }
    });
    return *result;
}

// --- the scenario's own answers --------------------------------------------------

void ConsoleSource::output(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void ConsoleSource::setTrace(bool on) {
    m_session->m_consoleTrace = on;
    m_session->updateTracing();
}

void VehicleModel::scheduleChanged() {
    // Coalesced, and never inside the plug-in call that changed the vehicle.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            emit stateChanged();
        },
        Qt::QueuedConnection);
}

// --- the session --------------------------------------------------------------------

Session::Session(const Options& options, const Scenario& scenario)
    : m_options(options), m_scenario(scenario), m_vehicle(sim::Delivery::WorkerThread),
      m_tracer(&m_vehicle, [this] { return elapsed(); }), m_model(this), m_console(this) {
    m_context.vehicle = &m_vehicle;
    m_context.stage = this;
    m_consoleTrace = options.trace;
    m_tracer.setSink([this](const TraceEvent& e) { traceEvent(e); });
    m_tracer.setRecordSink([this](const sim::Record& r) {
        if (r.function == "core_rpc_send_command")
            m_lastFrames[r.opcode] = r.bytes;
    });
    updateTracing();
    // Every expect of the scenario has a row in the report, run or not.
    for (const ScenarioEvent& e : m_scenario.events) {
        if (e.command.kind != Command::Expect)
            continue;
        TestCaseResult r;
        r.name = QStringLiteral("%1: expect %2").arg(e.line).arg(e.command.expect->text);
        r.state = TestCaseResult::Skipped;
        r.message = QStringLiteral("not reached");
        m_scenarioResults[e.line] = r;
    }
    m_playTimer.setSingleShot(true);
    m_playTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_playTimer, &QTimer::timeout, this, &Session::runDue);
    m_drainTimer.setInterval(50);
    connect(&m_drainTimer, &QTimer::timeout, this, [this] {
        m_tracer.drain();
        collectErrors();
    });
}

Session::~Session() {
    sim::setResponder(nullptr);
    m_vehicle.setListener(nullptr);
}

qint64 Session::elapsed() const {
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

bool Session::open(QString* error) {
    if (!m_options.screenshotDir.isEmpty() && !QDir().mkpath(m_options.screenshotDir)) {
        *error =
            QStringLiteral("cannot create the screenshot folder %1").arg(m_options.screenshotDir);
        return false;
    }
    // Each output goes to a temporary file beside its target first, so a target
    // that cannot be made is refused now and not after the session.
    QString why;
    if (!m_options.dumpState.isEmpty() && !canCreateOutput(m_options.dumpState, &why)) {
        *error = QStringLiteral("cannot write the state dump %1: %2").arg(m_options.dumpState, why);
        return false;
    }
    if (!m_options.junit.isEmpty() && !canCreateOutput(m_options.junit, &why)) {
        *error = QStringLiteral("cannot write the JUnit report %1: %2").arg(m_options.junit, why);
        return false;
    }
    if (!m_options.record.isEmpty()) {
        m_recordFile = openOutput(m_options.record, &why);
        if (m_recordFile == nullptr) {
            *error = QStringLiteral("cannot write the recording %1: %2").arg(m_options.record, why);
            return false;
        }
        writeRecording("# hmi-host session recording; play it with --scenario\n");
    }
    return true;
}

void Session::writeFailed(const QString& what, const QString& path, const QString& why) {
    errorLine(QStringLiteral("cannot write the %1 %2: %3").arg(what, path, why));
    m_writeFailed = true;
}

bool Session::writeRecording(const QByteArray& bytes) {
    if (m_recordFile == nullptr)
        return false;
    // Flushed line by line, so that a full disk shows at the line that hit it.
    QString why;
    if (writeAll(*m_recordFile, bytes, &why))
        return true;
    writeFailed(QStringLiteral("recording"), m_options.record, why);
    discardOutput(*m_recordFile);
    m_recordFile.reset();
    return false;
}

void Session::record(const QString& line) {
    writeRecording(QStringLiteral("%1 %2\n").arg(formatTime(elapsed()), line).toUtf8());
}

void Session::report(const ScenarioEvent& e, const QString& message) {
    errorLine(QStringLiteral("%1:%2: %3").arg(m_scenario.file).arg(e.line).arg(message));
    ++m_errors;
    if (e.command.kind != Command::Expect) {
        TestCaseResult r;
        r.name = QStringLiteral("%1: %2").arg(e.line).arg(e.command.words.join(' '));
        r.state = TestCaseResult::Error;
        r.message = QStringLiteral("%1:%2: %3").arg(m_scenario.file).arg(e.line).arg(message);
        m_scenarioResults[e.line] = r;
    }
    if (m_options.failFast && m_clock.isValid()) {
        end();
        emit quitRequested();
    }
}

void Session::collectErrors() {
    // The simulator keeps error lines until cleared (they are echoed already);
    // they enter the event log here, before every look an expect takes.
    const std::vector<sim::LogLine> lines = sim::logLines();
    if (lines.empty())
        return;
    sim::clearLog();
    for (const sim::LogLine& l : lines) {
        if (!l.error)
            continue;
        QString text = QString::fromStdString(l.text);
        while (text.endsWith('\n'))
            text.chop(1);
        m_events.addError(text);
    }
}

void Session::boot() {
    // Nobody reads the trace capture in the host; errors are echoed as they come.
    sim::setDebugCapture(false);
    sim::setEcho(true, -1, m_options.log ? -1 : 0);
    sim::setResponder(&m_vehicle);
    m_vehicle.setListener(this);
    for (const QString& name : m_options.failAttach) {
        Command c;
        QString error;
        if (parseCommand({QStringLiteral("attach"), name, QStringLiteral("fail")}, &c, &error))
            execute(c, &m_console, &error);
    }
    // Vehicle lines at time 0 describe the vehicle the plug-in will find.
    QVector<ScenarioEvent> later;
    for (const ScenarioEvent& e : m_scenario.events) {
        if (e.atMs == 0 &&
            (e.command.kind == Command::Vehicle || e.command.kind == Command::Boot)) {
            QString error;
            if (!execute(e.command, &m_console, &error))
                report(e, error);
        } else {
            later.push_back(e);
        }
    }
    m_scenario.events = later;
}

bool Session::started(QObject* controller, QString* error) {
    m_controller = controller;
    m_context.started = true;
    if (controller != nullptr)
        m_signalLog.attach(controller, [this] { return elapsed(); });
    m_events.watch(controller);
    for (const ScenarioEvent& e : m_scenario.events) {
        if (e.command.kind != Command::Expect)
            continue;
        const QString unknown = e.command.expect->unknownName(*this);
        if (!unknown.isEmpty()) {
            *error = QStringLiteral("%1:%2: %3").arg(m_scenario.file).arg(e.line).arg(unknown);
            return false;
        }
    }
    return true;
}

bool Session::attachWindow(QObject* root, QString* error) {
    m_window = qobject_cast<QQuickWindow*>(root);
    if (m_window == nullptr) {
        *error = QStringLiteral("the main QML file has no Window at its root");
        return false;
    }
    m_filtered = m_window.data();
    m_window->installEventFilter(this);
    return true;
}

void Session::setDisplay(QQuickItem* display) {
    m_display = display;
    m_tracking = false;
}

void Session::play() {
    m_clock.start();
    m_drainTimer.start();
    // An open-ended session at the window, or one driven over the control socket.
    if (m_options.scenario.isEmpty() && (!m_options.offscreen || !m_options.control.isEmpty()))
        return;
    runDue();
}

void Session::runEvent(const ScenarioEvent& e) {
    switch (e.command.kind) {
    case Command::Expect: {
        m_waiting = true;
        const int line = e.line;
        const qint64 started = elapsed();
        m_scenarioTask =
            submit(e.command, &m_console, [this, e, line, started](bool ok, const QString& msg) {
                TestCaseResult& r = m_scenarioResults[line];
                r.state = ok ? TestCaseResult::Passed : TestCaseResult::Failed;
                r.message =
                    ok ? QString()
                       : QStringLiteral("%1:%2: %3").arg(m_scenario.file).arg(line).arg(msg);
                r.seconds = (elapsed() - started) / 1000.0;
                if (!ok)
                    report(e, msg);
                m_waiting = false;
                if (!m_inRunDue && !m_ended)
                    QMetaObject::invokeMethod(this, &Session::runDue, Qt::QueuedConnection);
            });
        break;
    }
    case Command::Generator: {
        // A ramp runs beside the lines after it.
        Task* ramp = submit(e.command, &m_console, [this, e](bool ok, const QString& msg) {
            if (!ok)
                report(e, msg);
        });
        m_ramps.removeAll(QPointer<Task>());
        m_ramps.append(ramp);
        break;
    }
    default: {
        QString error;
        if (!execute(e.command, &m_console, &error))
            report(e, error);
        break;
    }
    }
}

void Session::runDue() {
    m_inRunDue = true;
    while (!m_ended && !m_waiting && m_next < m_scenario.events.size() &&
           m_scenario.events[m_next].atMs <= elapsed())
        runEvent(m_scenario.events[m_next++]);
    m_inRunDue = false;
    if (m_ended || m_waiting)
        return;
    const qint64 due =
        m_next < m_scenario.events.size() ? m_scenario.events[m_next].atMs : m_scenario.endMs;
    if (m_next >= m_scenario.events.size() && elapsed() >= m_scenario.endMs) {
        end();
        return;
    }
    // Later times than a timer takes are reached in steps.
    m_playTimer.start(
        static_cast<int>(qBound<qint64>(0, due - elapsed(), std::numeric_limits<int>::max())));
}

Task* Session::submit(const Command& c, Source* source, Done done) {
    if (c.kind == Command::Expect) {
        const std::shared_ptr<const Expectation> e = c.expect;
        auto check = [this, e, source](QString* got, bool* settled) {
            m_tracer.drain();
            collectErrors();
            return e->check(*this, source->mark, got, settled);
        };
        auto settle = [this, e, source, done](bool ok, const QString& got) {
            source->settledAt = m_events.now();
            source->settledSinceMark = true;
            done(ok, ok ? QString() : e->failure(got));
        };
        QString got;
        bool settled = false;
        const bool holds = check(&got, &settled);
        if (holds || settled || e->withinMs == 0) {
            settle(holds, got);
            return nullptr;
        }
        // A get... query may read from the vehicle; look less often.
        const bool query = e->what == Expectation::Value && e->name.startsWith("get");
        return new ExpectWaiter(this, check, e->withinMs, settle,
                                query ? 10 * ExpectWaiter::kPollMs : ExpectWaiter::kPollMs);
    }
    if (source->settledSinceMark) {
        source->mark = source->settledAt;
        source->settledSinceMark = false;
    }
    if (c.kind == Command::Generator) {
        auto step = [this, source](const Command& s, QString* error) {
            return execute(s, source, error);
        };
        return new RampRunner(this, c.steps, step, done);
    }
    QString error;
    const bool ok = execute(c, source, &error);
    done(ok, error);
    return nullptr;
}

bool Session::execute(const Command& c, Source* source, QString* error) {
    if (!c.run) {
        *error = QStringLiteral("'%1' takes time and cannot run here").arg(c.words.value(0));
        return false;
    }
    m_tracer.drain();
    Context context = m_context;
    context.source = source;
    if (!c.run(context, error))
        return false;
    const QString name = c.words[0].toLower();
    // Pointer input is recorded where it reaches the window, `end` when the
    // session ends; answers and checks are not events.
    if (c.kind == Command::Vehicle || c.kind == Command::Boot || name == "show" ||
        name == "screenshot")
        record(c.words.join(' '));
    return true;
}

void Session::addControlResult(const TestCaseResult& result) {
    m_controlResults.append(result);
}

void Session::traceSubscribers(int delta) {
    m_traceSubscribers += delta;
    updateTracing();
}

void Session::updateTracing() {
    m_tracer.setEnabled(m_consoleTrace || m_traceSubscribers > 0);
}

void Session::traceEvent(const TraceEvent& e) {
    const QString line = m_options.traceFormat == TraceFormat::Json ? traceJson(e) : traceText(e);
    if (m_consoleTrace) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
    if (m_traceSubscribers > 0)
        emit traced(line);
}

// --- stage ----------------------------------------------------------------------------

bool Session::show(const QString& screen, QString* error) {
    if (m_display == nullptr) {
        *error = QStringLiteral("no screens loaded");
        return false;
    }
    if (!QQmlProperty::write(m_display, QStringLiteral("screen"), screen)) {
        *error = QStringLiteral("the display has no 'screen' property");
        return false;
    }
    return true;
}

void Session::sendMouse(int type, const QPointF& scenePos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF global = m_window->mapToGlobal(scenePos.toPoint());
    QMouseEvent ev(static_cast<QEvent::Type>(type), scenePos, scenePos, global, button, buttons,
                   Qt::NoModifier);
    ev.setTimestamp(static_cast<ulong>(elapsed()));
    QCoreApplication::sendEvent(m_window, &ev);
}

bool Session::pointer(Pointer kind, const QString& target, const QPointF* pos, QString* error) {
    if (m_window == nullptr) {
        *error = QStringLiteral("no window");
        return false;
    }
    QQuickItem* item = target == QLatin1String("display")
                           ? m_display.data()
                           : findItem(m_window->contentItem(), target);
    if (item == nullptr) {
        *error = QStringLiteral("no item named '%1'").arg(target);
        return false;
    }
    if (!item->isVisible()) {
        *error = QStringLiteral("'%1' is not visible").arg(target);
        return false;
    }
    const QPointF local = pos != nullptr ? *pos : QPointF(item->width() / 2, item->height() / 2);
    const QPointF scene = item->mapToScene(local);
    // A scenario that taps something hidden under a pop-up is wrong; say so.
    if (kind != Pointer::Move && kind != Pointer::Release && item != m_display) {
        QQuickItem* top = topItemAt(m_window->contentItem(), scene);
        if (top != item && !item->isAncestorOf(top)) {
            QQuickItem* named = top;
            while (named != nullptr && named->objectName().isEmpty())
                named = named->parentItem();
            *error = QStringLiteral("'%1' is covered by '%2' there")
                         .arg(target, named != nullptr ? named->objectName() : QStringLiteral("?"));
            return false;
        }
    }
    switch (kind) {
    case Pointer::Press:
        sendMouse(QEvent::MouseButtonPress, scene);
        break;
    case Pointer::Move:
        sendMouse(QEvent::MouseMove, scene);
        break;
    case Pointer::Release:
        sendMouse(QEvent::MouseButtonRelease, scene);
        break;
    case Pointer::Tap:
        sendMouse(QEvent::MouseButtonPress, scene);
        sendMouse(QEvent::MouseButtonRelease, scene);
        break;
    }
    return true;
}

QImage Session::grab() {
    // Let the window render what changed last, then take the frame.
    // The screens show no running countdown in a captured frame (`capturing`).
    QQmlProperty::write(m_window, QStringLiteral("capturing"), true);
    QEventLoop wait;
    QTimer::singleShot(250, &wait, &QEventLoop::quit);
    connect(m_window, &QQuickWindow::frameSwapped, &wait, &QEventLoop::quit);
    m_window->update();
    wait.exec();
    QImage image = m_window->grabWindow();
    // The software scene graph of the offscreen platform renders into the
    // window's backing store, which the screen hands out.
    if (image.isNull() && m_window->screen() != nullptr)
        image = m_window->screen()->grabWindow(m_window->winId()).toImage();
    QQmlProperty::write(m_window, QStringLiteral("capturing"), false);
    return image;
}

bool Session::screenshot(const QString& name, bool displayOnly, QString* error) {
    if (m_window == nullptr) {
        *error = QStringLiteral("no window");
        return false;
    }
    if (m_options.screenshotDir.isEmpty()) {
        std::printf("screenshot %s skipped: no --screenshot-dir\n", name.toUtf8().constData());
        std::fflush(stdout);
        return true;
    }
    QImage image = grab();
    if (displayOnly && m_display != nullptr)
        image = image.copy(
            m_display->mapRectToScene(QRectF(0, 0, m_display->width(), m_display->height()))
                .toAlignedRect());
    const QString path = QDir(m_options.screenshotDir).filePath(name + QStringLiteral(".png"));
    if (image.isNull()) {
        *error =
            QStringLiteral("cannot write the screenshot %1: the window gave no picture").arg(path);
        m_writeFailed = true;
        return false;
    }
    // Encoded in memory first: the PNG writer has no way to report a short write.
    QByteArray png;
    QBuffer buffer(&png);
    QString why;
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
        !saveWhole(path, png, &why)) {
        *error = QStringLiteral("cannot write the screenshot %1: %2")
                     .arg(path, why.isEmpty() ? QStringLiteral("PNG encoding failed") : why);
        m_writeFailed = true;
        return false;
    }
    std::printf("screenshot %s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stdout);
    return true;
}

void Session::end() {
    if (m_ended)
        return;
    m_ended = true;
    m_playTimer.stop();
    // What the scenario started ends with it.
    if (m_scenarioTask != nullptr)
        m_scenarioTask->cancel();
    for (const QPointer<Task>& ramp : m_ramps)
        if (ramp != nullptr)
            ramp->cancel();
    m_ramps.clear();
    if (!m_options.scenario.isEmpty())
        std::printf("scenario %s finished after %s s\n", m_options.scenario.toUtf8().constData(),
                    formatTime(elapsed()).toUtf8().constData());
    std::fflush(stdout);
    emit scenarioEnded();
}

void Session::quit() {
    end();
    emit quitRequested();
}

QByteArray Session::dump() {
    m_tracer.drain();
    return QJsonDocument(QJsonObject::fromVariantMap(dumpState())).toJson(QJsonDocument::Compact);
}

// --- what expectations read -------------------------------------------------------------

bool Session::controllerValue(const QString& name, QVariant* value) {
    if (m_controller == nullptr)
        return false;
    const QMetaObject* mo = m_controller->metaObject();
    const QByteArray latin = name.toLatin1();
    const int p = mo->indexOfProperty(latin.constData());
    if (p >= 0) {
        *value = mo->property(p).read(m_controller);
        return true;
    }
    if (!name.startsWith(QLatin1String("get")))
        return false;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Method || m.parameterCount() != 0 ||
            m.returnType() == QMetaType::Void || m.name() != latin)
            continue;
        QVariant result(m.returnType(), nullptr);
        if (!m.invoke(m_controller, Qt::DirectConnection,
                      QGenericReturnArgument(m.typeName(), result.data())))
            return false;
        *value = result;
        return true;
    }
    return false;
}

bool Session::controllerSignal(const QString& name) {
    return m_events.hasSignal(name);
}

QVariantMap Session::vehicleState() {
    return m_model.state();
}

bool Session::lastFrame(unsigned opcode, std::vector<uint8_t>* bytes) {
    const auto it = m_lastFrames.find(opcode);
    if (it == m_lastFrames.end())
        return false;
    *bytes = it->second;
    return true;
}

QString Session::screen() {
    if (m_display == nullptr)
        return QStringLiteral("no screens loaded");
    return QQmlProperty::read(m_display, QStringLiteral("screen")).toString();
}

const EventLog& Session::events() {
    return m_events;
}

// --- vehicle listener ------------------------------------------------------------------

void Session::notifying(const v::Notification& n) {
    m_tracer.notifying(n);
}

void Session::answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result) {
    m_tracer.answered(opcode, reply, result);
}

void Session::changed() {
    m_model.scheduleChanged();
}

// --- recording of the user's input ---------------------------------------------------

bool Session::eventFilter(QObject* watched, QEvent* event) {
    // Compared as a plain object: the window may be half destroyed by now.
    if (watched != m_filtered || m_display == nullptr)
        return QObject::eventFilter(watched, event);
    // Mouse and touch alike are recorded as the first point's press, moves and
    // release on the display; played back they arrive as mouse events.
    int kind = -1;
    QPointF scenePos;
    bool leftButton = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->source() != Qt::MouseEventNotSynthesized)
            break; // made from a touch, which is recorded itself
        kind = event->type();
        scenePos = me->localPos();
        leftButton = me->button() == Qt::LeftButton;
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* te = static_cast<QTouchEvent*>(event);
        if (te->touchPoints().isEmpty())
            break;
        kind = event->type() == QEvent::TouchBegin ? QEvent::MouseButtonPress
               : event->type() == QEvent::TouchEnd ? QEvent::MouseButtonRelease
                                                   : QEvent::MouseMove;
        scenePos = te->touchPoints().first().pos();
        leftButton = true;
        break;
    }
    default:
        break;
    }
    if (kind < 0)
        return QObject::eventFilter(watched, event);
    const QPointF p = m_display->mapFromScene(scenePos);
    const QString at = number(p.x()) + ' ' + number(p.y());
    if (kind == QEvent::MouseButtonPress && leftButton && m_display->contains(p)) {
        m_tracking = true;
        record(QStringLiteral("press display ") + at);
    } else if (kind == QEvent::MouseMove && m_tracking) {
        record(QStringLiteral("move display ") + at);
    } else if (kind == QEvent::MouseButtonRelease && m_tracking && leftButton) {
        m_tracking = false;
        record(QStringLiteral("release display ") + at);
    }
    return QObject::eventFilter(watched, event);
}

// --- end of the session ------------------------------------------------------------------

QVariantMap Session::dumpState() {
    QVariantMap out;
    if (m_controller != nullptr) {
        const QMetaObject* mo = m_controller->metaObject();
        QVariantMap properties;
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            properties[QString::fromLatin1(p.name())] = p.read(m_controller);
        }
        out["controller"] = properties;
        // Every query QML can make without arguments, as QML would make it.
        QVariantMap queries;
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Method || m.parameterCount() != 0 ||
                m.returnType() != QMetaType::Int || !m.name().startsWith("get"))
                continue;
            int value = 0;
            if (m.invoke(m_controller, Qt::DirectConnection, Q_RETURN_ARG(int, value)))
                queries[QString::fromLatin1(m.name())] = value;
        }
        out["queries"] = queries;
    }
    if (m_display != nullptr) {
        QVariant hmi;
        if (QMetaObject::invokeMethod(m_display, "hmiState", Q_RETURN_ARG(QVariant, hmi))) {
            if (hmi.userType() == qMetaTypeId<QJSValue>())
                hmi = hmi.value<QJSValue>().toVariant();
            out["hmi"] = hmi;
        }
    }
    if (m_screensState)
        out["screens"] = m_screensState();
    out["vehicle"] = m_model.state();
    out["errors"] = m_errors;
    return out;
}

QVector<TestSuiteResult> Session::junitSuites() const {
    QVector<TestSuiteResult> suites;
    const double seconds = elapsed() / 1000.0;
    if (!m_options.scenario.isEmpty()) {
        TestSuiteResult s;
        s.name = QFileInfo(m_options.scenario).completeBaseName();
        s.file = m_options.scenario;
        s.seconds = seconds;
        for (const auto& entry : m_scenarioResults)
            s.cases << entry.second;
        suites << s;
    }
    if (!m_controlResults.isEmpty()) {
        TestSuiteResult s;
        s.name = QStringLiteral("control");
        s.seconds = seconds;
        s.cases = m_controlResults;
        suites << s;
    }
    return suites;
}

int Session::finish() {
    if (m_window != nullptr)
        m_window->removeEventFilter(this);
    m_filtered = nullptr;
    m_playTimer.stop();
    m_drainTimer.stop();
    m_tracer.drain();
    QString why;
    record(QStringLiteral("end"));
    if (m_recordFile != nullptr && !closeOutput(*m_recordFile, &why))
        writeFailed(QStringLiteral("recording"), m_options.record, why);
    m_recordFile.reset();
    if (!m_options.junit.isEmpty() && !saveWhole(m_options.junit, junitXml(junitSuites()), &why))
        writeFailed(QStringLiteral("JUnit report"), m_options.junit, why);
    if (!m_options.dumpState.isEmpty() &&
        !saveWhole(m_options.dumpState,
                   QJsonDocument(QJsonObject::fromVariantMap(dumpState())).toJson(), &why))
        writeFailed(QStringLiteral("state dump"), m_options.dumpState, why);
    const int code = m_writeFailed ? kExitWriteFailed : m_errors > 0 ? 1 : 0;
    m_tracer.drain();
    // Let the vehicle's last notifications land before the process goes.
    sim::setResponder(nullptr);
    m_vehicle.setListener(nullptr);
    sim::waitIdle();
    sim::stopWorkers();
    return code;
}

} // namespace host
