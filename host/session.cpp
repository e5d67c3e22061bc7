/*
 * Runs one session of the host: it plays a scenario against a simulated vehicle and a QML window,
 * records what happens as a new scenario, and leaves screenshots, a state dump and an exit code.
 * Commands from the scenario and from the panel meet in execute(), which runs them through
 * m_context and records those that succeed. Pointer commands become mouse events sent to the
 * window, where eventFilter() records them just like the user's own input. open() has to come
 * before boot() for the first commands to be recorded, play() starts the clock that the times
 * refer to, and finish() closes the outputs. Failures are gathered in m_errors and m_writeFailed,
 * from which finish() derives the exit code.
 */
#include "session.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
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
#include <QSocketNotifier>
#include <QTouchEvent>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sys/socket.h>
#include <unistd.h>

#include "output.h"

namespace host {

namespace v = sim::vehicle;

namespace {
// Being no template, this overload wins for arrays of this size and turns the bytes into plain
// ints; the template below keeps the element type.
QVariantList toList(const std::array<uint8_t, v::kClimateItems>& a) {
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

// Seven significant digits, so 123.456789 is recorded as 123.4568.
QString number(double x) {
    return QString::number(x, 'g', 7);
}

// Walks the visual tree: items of QML components need not be QObject children
// of the item they are shown in.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item == nullptr)
        return nullptr;
    // The item is tested before its children, depth first, so of several items with the same name
    // the first one met is returned.
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// The item a touch at scenePos lands on: the topmost visible one under it.
QQuickItem* topItemAt(QQuickItem* item, const QPointF& scenePos) {
    // Siblings are painted by rising z, and those of equal z in list order. The stable sort keeps
    // that order, and walking it backwards meets the topmost first.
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
    // Children are asked first, even where they reach beyond their parent. An item counts whether
    // or not it handles input. Null means that nothing lies under the point.
    return item->contains(item->mapFromScene(scenePos)) ? item : nullptr;
}

void errorLine(const QString& message) {
    std::fprintf(stderr, "hmi-host: %s\n", message.toUtf8().constData());
}

// SIGINT and SIGTERM end the session as closing the window does, so that the
// recording and the state dump are still written. A second one kills as usual.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call very little; write() is allowed, Qt is not. The byte wakes the
// notifier, which quits from the event loop.
void onStopSignal(int) {
    const char byte = 1;
    const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

void stopOnSignals() {
    // A second call finds the descriptors set and changes nothing. The sockets must exist before
    // the handlers are installed, since the handler writes to one.
    if (g_signalPipe[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        // The byte is not read, so the socket stays readable and the notifier would fire again and
        // again.
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND restores the default action for the signal that was delivered: after one SIGINT
    // the next SIGINT kills, while a first SIGTERM still runs the handler. SA_RESTART lets
    // interrupted system calls go on.
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}
} // namespace

// --- the panel's view of the vehicle ------------------------------------------------

VehicleModel::VehicleModel(Session* session) : m_session(session) {}

QVariantMap VehicleModel::state() const {
    // One snapshot feeds the whole map, so its values belong together even if the vehicle changes
    // meanwhile. The map also goes into the state dump as "vehicle".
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

// Hands the QML side the same geometry and touch codes that the simulation uses, so that they are
// defined in one place.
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

// Returns an empty string on success and the error text otherwise. The line takes the same way as
// one from a scenario, so it can end up in the recording.
QString VehicleModel::command(const QString& line) {
    Command c;
    QString error;
    if (!parseCommand(splitWords(line), &c, &error) || !m_session->execute(c, &error)) {
        errorLine(QStringLiteral("panel: %1").arg(error));
        return error;
    }
    return QString();
}

void VehicleModel::scheduleChanged() {
    // Coalesced, and never inside the plug-in call that changed the vehicle.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal goes out, so that a change made by a receiver schedules
            // another update.
            m_pending = false;
            emit stateChanged();
        },
        Qt::QueuedConnection);
}

// --- the session --------------------------------------------------------------------

Session::Session(const Options& options, const Scenario& scenario)
    : m_options(options), m_scenario(scenario), m_vehicle(sim::Delivery::WorkerThread),
      m_tracer(&m_vehicle, [this] { return elapsed(); }), m_model(this) {
    m_context.vehicle = &m_vehicle;
    m_context.stage = this;
    m_tracer.setEnabled(options.trace);
    m_playTimer.setSingleShot(true);
    // Qt's default timer type may be off by about 5 percent, which would shift the scenario's
    // events.
    m_playTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_playTimer, &QTimer::timeout, this, &Session::runDue);
    m_drainTimer.setInterval(50);
    connect(&m_drainTimer, &QTimer::timeout, this, [this] {
        // The tracer is drained at this beat and also at fixed points such as the start of
        // execute().
        m_tracer.drain();
        sim::clearLog(); // error lines are echoed already; keep the capture short
    });
}

// The simulation and the vehicle hold plain pointers to m_vehicle and to this object; both are
// withdrawn before the members go.
Session::~Session() {
    sim::setResponder(nullptr);
    m_vehicle.setListener(nullptr);
}

// Zero until play() starts the clock, so what boot() executes is recorded at time 0.
qint64 Session::elapsed() const {
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

bool Session::open(QString* error) {
    stopOnSignals();
    // mkpath() also succeeds for a folder that exists already.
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
    if (!m_options.record.isEmpty()) {
        m_recordFile = openOutput(m_options.record, &why);
        if (m_recordFile == nullptr) {
            *error = QStringLiteral("cannot write the recording %1: %2").arg(m_options.record, why);
            return false;
        }
        // A failure here does not refuse the session: writeRecording() reports it and drops the
        // file, and the exit code tells of it at the end.
        writeRecording("# hmi-host session recording; play it with --scenario\n");
    }
    return true;
}

// The session goes on after a failed write; the flag makes finish() return kExitWriteFailed.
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
    // Reported once: with the file gone, later calls return at the first test.
    writeFailed(QStringLiteral("recording"), m_options.record, why);
    discardOutput(*m_recordFile);
    m_recordFile.reset();
    return false;
}

void Session::record(const QString& line) {
    // Written as a scenario line, time first, so that the recording can be played back.
    writeRecording(QStringLiteral("%1 %2\n").arg(formatTime(elapsed()), line).toUtf8());
}

// Names the scenario file and line of the failed command. The count ends up in the state dump and
// in the exit code.
void Session::report(const ScenarioEvent& e, const QString& message) {
    errorLine(QStringLiteral("%1:%2: %3").arg(m_scenario.file).arg(e.line).arg(message));
    ++m_errors;
}

void Session::boot() {
    // Nobody reads the trace capture in the host; errors are echoed as they come.
    sim::setDebugCapture(false);
    sim::setEcho(true, -1, m_options.log ? -1 : 0);
    sim::setResponder(&m_vehicle);
    m_vehicle.setListener(this);
    // Built as the words of an `attach` command, so that a failure asked for by option takes the
    // same way as one from a scenario.
    for (const QString& name : m_options.failAttach) {
        Command c;
        QString error;
        if (parseCommand({QStringLiteral("attach"), name, QStringLiteral("fail")}, &c, &error))
            execute(c, &error);
    }
    // Vehicle lines at time 0 describe the vehicle the plug-in will find.
    QVector<ScenarioEvent> later;
    for (const ScenarioEvent& e : m_scenario.events) {
        // Host commands at time 0 wait for runDue(), as there is no window or display for them
        // yet.
        if (e.atMs == 0 && e.command.kind != Command::Host) {
            QString error;
            if (!execute(e.command, &error))
                report(e, error);
        } else {
            later.push_back(e);
        }
    }
    // Replaced after the loop, which walks the old list. What ran above is gone from it, so
    // runDue() does not run it twice.
    m_scenario.events = later;
}

void Session::started(QObject* controller) {
    m_controller = controller;
    m_context.started = true;
}

bool Session::attachWindow(QObject* root, QString* error) {
    m_window = qobject_cast<QQuickWindow*>(root);
    if (m_window == nullptr) {
        *error = QStringLiteral("the main QML file has no Window at its root");
        return false;
    }
    // A bare address for eventFilter() to compare with. The filter may already see events before
    // setDisplay(); it passes them on unrecorded.
    m_filtered = m_window.data();
    m_window->installEventFilter(this);
    return true;
}

void Session::setDisplay(QQuickItem* display) {
    m_display = display;
    // A press on the previous display must not lead to moves or a release recorded for the new
    // one.
    m_tracking = false;
}

void Session::play() {
    // Time 0 of the session: scenario times, recorded times and trace times count from here.
    m_clock.start();
    m_drainTimer.start();
    // Without a scenario, a session at the window gets no play timer, so no end time stops it.
    if (m_options.scenario.isEmpty() && !m_options.offscreen)
        return; // an open-ended session at the window
    runDue();
}

void Session::runDue() {
    // The clock is read again for each event, so after a slow command, such as a screenshot, the
    // events that fell due meanwhile follow at once.
    while (m_next < m_scenario.events.size() && m_scenario.events[m_next].atMs <= elapsed()) {
        // The index moves on before the command runs. grab() runs a nested event loop, but the
        // play timer is started again at the very end of this method, so it cannot call runDue()
        // from there.
        const ScenarioEvent& e = m_scenario.events[m_next++];
        QString error;
        if (!execute(e.command, &error))
            report(e, error);
        // The command ended the session, so the timer must not be started again.
        if (m_ended)
            return;
    }
    // After the last event the timer waits for the scenario's end time. At 1200 ms with the next
    // event at 1500 it is set to 300; a time that has passed meanwhile is raised to 0.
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

bool Session::execute(const Command& c, QString* error) {
    // What happened before the command is traced first, so that it does not mix with the command's
    // own effects.
    m_tracer.drain();
    if (!c.run(m_context, error))
        return false;
    // Reached on success, so failed commands are not recorded. The time is taken after the run: a
    // screenshot is recorded at the moment it was finished.
    const QString name = c.words[0].toLower();
    // Pointer input is recorded where it reaches the window, `end` when the session ends.
    if (c.kind != Command::Host || name == "show" || name == "screenshot")
        record(c.words.join(' '));
    return true;
}

// --- stage ----------------------------------------------------------------------------

bool Session::show(const QString& screen, QString* error) {
    if (m_display == nullptr) {
        *error = QStringLiteral("no screens loaded");
        return false;
    }
    // The display is known here as a plain item; its `screen` property is declared in QML and has
    // to be written by name.
    if (!QQmlProperty::write(m_display, QStringLiteral("screen"), screen)) {
        *error = QStringLiteral("the display has no 'screen' property");
        return false;
    }
    return true;
}

void Session::sendMouse(int type, const QPointF& scenePos) {
    // As Qt defines it, `button` is the one that changed and `buttons` those held afterwards: a
    // move has none and left, a release left and none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF global = m_window->mapToGlobal(scenePos.toPoint());
    QMouseEvent ev(static_cast<QEvent::Type>(type), scenePos, scenePos, global, button, buttons,
                   Qt::NoModifier);
    // An event built by hand would otherwise carry the time 0.
    ev.setTimestamp(static_cast<ulong>(elapsed()));
    // Delivered before the call returns, and through eventFilter(), which records it. That is why
    // execute() leaves pointer commands out.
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
    // Positions are relative to the item. Without one its centre is taken, so an item of 200 by
    // 100 is hit at (100, 50).
    const QPointF local = pos != nullptr ? *pos : QPointF(item->width() / 2, item->height() / 2);
    const QPointF scene = item->mapToScene(local);
    // A scenario that taps something hidden under a pop-up is wrong; say so.
    if (kind != Pointer::Move && kind != Pointer::Release && item != m_display) {
        // Press and Tap alone are checked, since a drag may well end over something else. The
        // display is exempt because its own content or a pop-up may rightly take the touch.
        QQuickItem* top = topItemAt(m_window->contentItem(), scene);
        // Hitting a child of the target is fine, such as the label of a button.
        if (top != item && !item->isAncestorOf(top)) {
            // The covering item is often an unnamed part, so the nearest named ancestor is
            // reported, or "?" if there is none.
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
    QEventLoop wait;
    // The loop ends at the next frame or after 250 ms, whichever comes first, so a window that
    // swaps no frame cannot hang the session.
    QTimer::singleShot(250, &wait, &QEventLoop::quit);
    connect(m_window, &QQuickWindow::frameSwapped, &wait, &QEventLoop::quit);
    // Asked for after the connection is made, so that the frame cannot be missed.
    m_window->update();
    wait.exec();
    QImage image = m_window->grabWindow();
    // The software scene graph of the offscreen platform renders into the
    // window's backing store, which the screen hands out.
    if (image.isNull() && m_window->screen() != nullptr)
        image = m_window->screen()->grabWindow(m_window->winId()).toImage();
    return image;
}

bool Session::screenshot(const QString& name, bool displayOnly, QString* error) {
    if (m_window == nullptr) {
        *error = QStringLiteral("no window");
        return false;
    }
    // Counts as success, so that a scenario with screenshots also runs without a folder and its
    // exit code is not affected.
    if (m_options.screenshotDir.isEmpty()) {
        std::printf("screenshot %s skipped: no --screenshot-dir\n", name.toUtf8().constData());
        std::fflush(stdout);
        return true;
    }
    QImage image = grab();
    // The rectangle is widened to whole pixels: from x 10.4 with width 20 it becomes 10 to 31,
    // which is 21 wide.
    if (displayOnly && m_display != nullptr)
        image = image.copy(
            m_display->mapRectToScene(QRectF(0, 0, m_display->width(), m_display->height()))
                .toAlignedRect());
    const QString path = QDir(m_options.screenshotDir).filePath(name + QStringLiteral(".png"));
    // Also catches a failed grab that was cropped, because a copy of a null image is null.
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
    // `why` is filled by the last step, so an empty one below means that the encoding failed.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
        !saveWhole(path, png, &why)) {
        *error = QStringLiteral("cannot write the screenshot %1: %2")
                     .arg(path, why.isEmpty() ? QStringLiteral("PNG encoding failed") : why);
        m_writeFailed = true;
        return false;
    }
    // Printed once the file is complete and flushed at once, so that a program reading the output
    // can rely on it.
    std::printf("screenshot %s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stdout);
    return true;
}

// Stops the playing and tells the listeners; the outputs stay open until finish(). Later calls do
// nothing.
void Session::end() {
    if (m_ended)
        return;
    // Set before the signal, so that a receiver calling end() again returns at once, and runDue()
    // sees it.
    m_ended = true;
    m_playTimer.stop();
    if (!m_options.scenario.isEmpty())
        std::printf("scenario %s finished after %s s\n", m_options.scenario.toUtf8().constData(),
                    formatTime(elapsed()).toUtf8().constData());
    std::fflush(stdout);
    emit scenarioEnded();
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
        // Qt makes mouse events from touches that were not accepted; recording both would double
        // the press.
        if (me->source() != Qt::MouseEventNotSynthesized)
            break; // made from a touch, which is recorded itself
        kind = event->type();
        scenePos = me->localPos();
        // False for moves, whose button is none; they are recorded on the strength of m_tracking.
        leftButton = me->button() == Qt::LeftButton;
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* te = static_cast<QTouchEvent*>(event);
        if (te->touchPoints().isEmpty())
            break;
        // Touches are turned into the mouse types, so that one set of rules below serves both.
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
    // Relative to the display, as pointer() expects for the target `display`, so a recording also
    // fits where the display sits elsewhere in the window.
    const QPointF p = m_display->mapFromScene(scenePos);
    const QString at = number(p.x()) + ' ' + number(p.y());
    // A press has to start inside the display. Its moves and its release are recorded outside too,
    // so that a drag leaving the display stays complete.
    if (kind == QEvent::MouseButtonPress && leftButton && m_display->contains(p)) {
        m_tracking = true;
        record(QStringLiteral("press display ") + at);
    } else if (kind == QEvent::MouseMove && m_tracking) {
        record(QStringLiteral("move display ") + at);
    } else if (kind == QEvent::MouseButtonRelease && m_tracking && leftButton) {
        m_tracking = false;
        record(QStringLiteral("release display ") + at);
    }
    // The event is watched and passed on, not consumed.
    return QObject::eventFilter(watched, event);
}

// --- end of the session ------------------------------------------------------------------

QVariantMap Session::dumpState() {
    QVariantMap out;
    if (m_controller != nullptr) {
        const QMetaObject* mo = m_controller->metaObject();
        QVariantMap properties;
        // Starts at the offset, so that the properties of the base classes are left out.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            properties[QString::fromLatin1(p.name())] = p.read(m_controller);
        }
        out["controller"] = properties;
        // Every query QML can make without arguments, as QML would make it.
        QVariantMap queries;
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            // Narrowed to invokable methods that take nothing, return int and begin with "get".
            // Signals and slots have another method type.
            if (m.methodType() != QMetaMethod::Method || m.parameterCount() != 0 ||
                m.returnType() != QMetaType::Int || !m.name().startsWith("get"))
                continue;
            int value = 0;
            // The direct connection runs the method before invoke() returns, so the value is
            // ready.
            if (m.invoke(m_controller, Qt::DirectConnection, Q_RETURN_ARG(int, value)))
                queries[QString::fromLatin1(m.name())] = value;
        }
        out["queries"] = queries;
    }
    if (m_display != nullptr) {
        QVariant hmi;
        // Functions written in QML return a QVariant. Without an `hmiState` function the call
        // fails and the key is left out.
        if (QMetaObject::invokeMethod(m_display, "hmiState", Q_RETURN_ARG(QVariant, hmi))) {
            // A JavaScript object arrives wrapped in a QJSValue, which the JSON conversion in
            // finish() could not unfold.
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

// Closes the session in order: input and timers stop, the recording gets its last line and is
// closed, the state is dumped, and the simulation's workers stop last. It has to run while the
// controller and the display still exist, or the dump lacks them.
int Session::finish() {
    if (m_window != nullptr)
        m_window->removeEventFilter(this);
    m_filtered = nullptr;
    m_playTimer.stop();
    m_drainTimer.stop();
    m_tracer.drain();
    QString why;
    // Gives the recording its end time, so that playing it back lasts as long as this session did.
    record(QStringLiteral("end"));
    // No file is left if a write failed earlier, so that failure is not reported a second time.
    if (m_recordFile != nullptr && !closeOutput(*m_recordFile, &why))
        writeFailed(QStringLiteral("recording"), m_options.record, why);
    m_recordFile.reset();
    if (!m_options.dumpState.isEmpty() &&
        !saveWhole(m_options.dumpState,
                   QJsonDocument(QJsonObject::fromVariantMap(dumpState())).toJson(), &why))
        writeFailed(QStringLiteral("state dump"), m_options.dumpState, why);
    // A failed write outranks scenario errors: three errors and a lost dump give kExitWriteFailed,
    // three errors alone give 1. Worked out after the dump, whose own failure counts too.
    const int code = m_writeFailed ? kExitWriteFailed : m_errors > 0 ? 1 : 0;
    // Building the dump calls the controller's queries, which may have left new trace entries.
    m_tracer.drain();
    // Let the vehicle's last notifications land before the process goes.
    sim::setResponder(nullptr);
    m_vehicle.setListener(nullptr);
    // Waiting comes first, so that the workers have finished what is queued when they are stopped.
    sim::waitIdle();
    sim::stopWorkers();
    return code;
}

} // namespace host
