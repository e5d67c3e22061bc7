#include "session/session.h"

#include "base/error_line.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace host {

namespace v = sim::vehicle;

// --- the scenario's own answers --------------------------------------------------

void ConsoleSource::output(const QString& line) {
    // Flushed after each answer, since stdout is buffered in blocks when it goes to a pipe and a
    // reader there would otherwise wait.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Goes through updateTracing() because trace subscribers may still need the tracer after the
// console turns its own trace off.
void ConsoleSource::setTrace(bool on) {
    m_session->m_consoleTrace = on;
    m_session->updateTracing();
}

// --- the session --------------------------------------------------------------------

Session::Session(const Options& options, const Scenario& scenario)
    : m_options(options), m_vehicle(sim::Delivery::WorkerThread),
      m_tracer(&m_vehicle, [this] { return elapsed(); }), m_model(this),
      m_reports(options.junit, options.dumpState, scenario), m_coverage(options.coverage),
      m_player(this, scenario), m_recorder(
                                    options.record, [this] { return elapsed(); }, &m_reports),
      m_stage(
          options.screenshotDir, [this] { return elapsed(); }, &m_reports),
      m_probe(&m_events, &m_stage, [this] { return m_model.state(); }), m_console(this),
      m_consoleTrace(options.trace) {
    m_context.vehicle = &m_vehicle;
    m_context.stage = &m_stage;
    // Golden pictures lie beside the scenario; a mismatch's pictures go beside
    // the report, or among the screenshots.
    const QString failures =
        !options.junit.isEmpty() ? QFileInfo(options.junit).absolutePath() : options.screenshotDir;
    m_stage.setPictureFolders(options.scenario.isEmpty()
                                  ? QDir::currentPath()
                                  : QFileInfo(options.scenario).absolutePath(),
                              failures);
    m_context.session = this;
    m_tracer.setSink([this](const TraceEvent& e) { traceEvent(e); });
    m_tracer.setRecordSink([this](const sim::Record& r) {
        if (r.function == "core_rpc_send_command") {
            m_probe.sent(r.opcode, r.bytes);
            m_events.addFrame(r.opcode);
        }
        m_coverage.record(r);
    });
    updateTracing();
    m_drainTimer.setInterval(50);
    connect(&m_drainTimer, &QTimer::timeout, this, &Session::drain);
}

Session::~Session() {
    if (m_time != nullptr)
        m_time->setBeforePass(nullptr);
    sim::setResponder(nullptr);
    m_vehicle.setListener(nullptr);
}

bool Session::open(QString* error) {
    // Stops at the first output that cannot be opened, so error holds that one's message and the
    // ones after it are not tried.
    return m_stage.open(error) && m_reports.open(error) && m_coverage.open(error) &&
           m_recorder.open(error);
}

void Session::lineFailed(const ScenarioEvent& e, const QString& message) {
    errorLine(QStringLiteral("%1:%2: %3").arg(m_player.scenario().file).arg(e.line).arg(message));
    m_reports.lineFailed(e, message);
    // The failure is counted above before the run ends. Once the scenario no longer plays, a late
    // failure is still counted but does not ask to quit again.
    if (m_options.failFast && m_player.playing()) {
        end();
        emit quitRequested();
    }
}

void Session::drain() {
    m_tracer.drain();
    collectErrors();
}

void Session::collectErrors() {
    // The simulator keeps error lines until cleared (they are echoed already);
    // they enter the event log here, before every look an expect takes.
    const std::vector<sim::LogLine> lines = sim::logLines();
    if (lines.empty())
        return;
    // The loop works on its own copy of the lines, so clearing here is harmless to it and keeps
    // the next call from logging the same errors twice.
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
    m_player.boot();
    // What those lines made the vehicle announce is gone before the plug-in
    // attaches; else it lands, or not, as the threads happen to run.
    sim::waitIdle();
}

bool Session::started(QObject* controller, const QVector<CapturedSignal>& startup, QString* error) {
    m_controller = controller;
    m_probe.setController(controller);
    m_context.started = true;
    m_context.controller = controller;
    // One tap on the controller's signals feeds the window's log, the
    // expectations' event log and the coverage; what the controller said while
    // it started reaches them first.
    if (controller != nullptr) {
        m_tap = std::make_unique<SignalTap>(controller);
        m_signalLog.listen(m_tap.get(), [this] { return elapsed(); });
        m_events.listen(m_tap.get());
        m_coverage.start(m_tap.get());
        // Replay reaches only the listeners the tap already has, so it must stay after the calls
        // that register them.
        m_tap->replay(startup);
    }
    const Scenario& scenario = m_player.scenario();
    for (const ScenarioLine& l : scenario.lines) {
        if (!l.checkedAtStart)
            continue;
        ScenarioEvent e;
        QString unknown;
        if (scenario.event(l, &e, &unknown)) { // else the parser's message
            // An expect is checked for names through the probe, other commands through their own
            // verify, which is skipped without a controller. The first line with an unknown name
            // ends the start.
            if (e.command.kind == Command::Expect)
                unknown = e.command.expect->unknownName(m_probe);
            else if (e.command.verify && controller != nullptr)
                unknown = e.command.verify(*controller);
        }
        if (!unknown.isEmpty()) {
            *error = QStringLiteral("%1:%2: %3").arg(scenario.file).arg(l.line).arg(unknown);
            return false;
        }
    }
    // What the name checks above read is no part of the run.
    m_probe.setCoverage(m_coverage.recorder());
    m_context.coverage = m_coverage.recorder();
    return true;
}

bool Session::checkScreens(QString* error) const {
    // Screens that failed to load are being fixed; their names are checked as
    // the lines run.
    if (m_stage.display() == nullptr)
        return true;
    const QStringList declared = m_stage.screens();
    const Scenario& scenario = m_player.scenario();
    for (const ScenarioLine& l : scenario.lines) {
        ScenarioEvent e;
        QString why;
        if (!l.checkedAtStart || !scenario.event(l, &e, &why) || e.command.screen.isEmpty() ||
            !declaredScreen(declared, e.command.screen, &why).isEmpty())
            continue;
        *error = QStringLiteral("%1:%2: %3: %4")
                     .arg(scenario.file)
                     .arg(l.line)
                     .arg(e.command.kind == Command::Expect ? QStringLiteral("expect screen")
                                                            : QStringLiteral("show"),
                          why);
        return false;
    }
    return true;
}

bool Session::attachWindow(QObject* root, QString* error) {
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (window == nullptr) {
        *error = QStringLiteral("the main QML file has no Window at its root");
        return false;
    }
    m_stage.setWindow(window);
    m_recorder.watch(window);
    return true;
}

void Session::setDisplay(QQuickItem* display) {
    m_stage.setDisplay(display);
    m_recorder.setDisplay(display);
}

void Session::play() {
    if (m_time == nullptr) // on the virtual clock each turn of the loop drains
        m_drainTimer.start();
    // An open-ended session at the window, or one driven over the control socket.
    m_player.play(m_options.scenario.isEmpty() &&
                  (!m_options.offscreen || !m_options.control.isEmpty()));
}

Task* Session::submit(const Command& c, Source* source, const Done& done) {
    // On the virtual clock what a client waits for moves the clock as far as
    // it needs, also while a scenario moves it.
    const bool drive = m_time != nullptr && source != &m_console;
    if (c.kind == Command::Expect) {
        const std::shared_ptr<const Expectation> e = c.expect;
        auto check = [this, e, source](QString* got, bool* settled) {
            m_tracer.drain();
            collectErrors();
            return e->check(m_probe, source->mark, got, settled);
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
            settle(holds || (e->absent && !settled), got);
            return nullptr;
        }
        // A query may read from the vehicle; look less often.
        const bool query = (e->what == Expectation::Value && e->name.startsWith("get")) ||
                           e->what == Expectation::Call;
        const int pollMs = query ? 10 * ExpectWaiter::kPollMs : ExpectWaiter::kPollMs;
        Task* waiter = new ExpectWaiter(this, check, e->withinMs, settle, pollMs, e->absent);
        if (drive) // to the look that sees the deadline pass
            driveClock(waiter, m_time, (e->withinMs + pollMs - 1) / pollMs * pollMs);
        return waiter;
    }
    if (source->settledSinceMark) {
        source->mark = source->settledAt;
        source->settledSinceMark = false;
    }
    if (c.movesClock) {
        if (!drive) {
            done(false, QStringLiteral("%1 needs --virtual-time: the real clock moves by itself")
                            .arg(c.words[0].toLower()));
            return nullptr;
        }
        return new ClockWaiter(this, m_time, c.durationMs, done);
    }
    if (c.kind == Command::Generator) {
        auto step = [this, source](const Command& s, QString* error) {
            return execute(s, source, error);
        };
        Task* ramp = new RampRunner(this, c.ramp, step, done);
        if (drive)
            driveClock(ramp, m_time, c.durationMs);
        return ramp;
    }
    QString error;
    const bool ok = execute(c, source, &error);
    done(ok, error);
    return nullptr;
}

bool Session::execute(const Command& c, Source* source, QString* error) {
    // A command without a run function needs a Task and has to come through submit().
    if (!c.run) {
        *error = QStringLiteral("'%1' takes time and cannot run here").arg(c.words.value(0));
        return false;
    }
    // A call or write checked against the controller, for lines that come
    // over the control socket (a scenario's were checked at the start).
    if (c.verify && m_controller != nullptr) {
        const QString why = c.verify(*m_controller);
        if (!why.isEmpty()) {
            *error = why;
            return false;
        }
    }
    m_tracer.drain();
    // A copy, so that the source belongs to this call alone and m_context stays as it is for the
    // next one.
    Context context = m_context;
    context.source = source;
    if (!c.run(context, error))
        return false;
    // The table says which commands a recording keeps: pointer input is
    // recorded where it reaches the window, `end` when the session ends, and
    // answers and checks are not events.
    if (c.recorded)
        m_recorder.record(c.words.join(' '));
    return true;
}

void Session::traceSubscribers(int delta) {
    m_traceSubscribers += delta;
    updateTracing();
}

void Session::updateTracing() {
    // The tracer stays on while either the console or at least one subscriber wants lines.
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

// --- what commands do to the session ---------------------------------------------------

void Session::end() {
    if (!m_player.end())
        return;
    // Clients stay on after the scenario: from now on only they move the clock.
    if (m_time != nullptr && !m_options.control.isEmpty())
        m_time->setAutoAdvance(false);
    emit scenarioEnded();
}

void Session::quit() {
    // Ending first lets scenarioEnded go out before quitRequested.
    end();
    emit quitRequested();
}

QByteArray Session::dump() {
    m_tracer.drain();
    return QJsonDocument(QJsonObject::fromVariantMap(dumpState())).toJson(QJsonDocument::Compact);
}

// --- vehicle listener ------------------------------------------------------------------

void Session::notifying(const v::Notification& n) {
    m_tracer.notifying(n);
    m_coverage.notifying(n);
}

void Session::serviceChanged(sim::Service service, bool up) {
    m_tracer.serviceChanged(service, up);
}

void Session::answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result) {
    m_tracer.answered(opcode, reply, result);
}

void Session::changed() {
    m_model.scheduleChanged();
}

// --- end of the session ------------------------------------------------------------------

QVariantMap Session::dumpState() {
    QVariantMap out;
    if (m_controller != nullptr)
        out = controllerState(m_controller);
    QVariant hmi;
    if (m_stage.display() != nullptr && displayState(m_stage.display(), &hmi)) {
        QVariantMap state = hmi.toMap();
        // The page list the screens report is replaced by one worked out from the controller's
        // queries, but only if both sides supplied their part. toMap() gave a copy, so the changed
        // map has to be put back into hmi.
        if (state.contains(QStringLiteral("pages")) && out.contains(QStringLiteral("queries"))) {
            state["pages"] = pageState(out.value(QStringLiteral("queries")).toMap());
            hmi = state;
        }
        out["hmi"] = hmi;
    }
    if (m_screensState)
        out["screens"] = m_screensState();
    out["vehicle"] = m_model.state();
    out["errors"] = m_reports.errors();
    return out;
}

int Session::finish() {
    // First the sources of new events stop, then the last records are drained, and only then are
    // the outputs closed. Draining earlier could miss what the player still caused.
    m_recorder.unwatch();
    m_player.stop();
    m_drainTimer.stop();
    m_tracer.drain();
    m_recorder.finish();
    QString why;
    // Comes before the report is finished, because a failed coverage file has to be known when the
    // exit code is worked out.
    if (!m_coverage.finish(&why))
        m_reports.writeFailed(QStringLiteral("coverage file"), m_options.coverage, why);
    const int code = m_reports.finish(elapsed() / 1000.0, [this] { return dumpState(); });
    // Taking the state dump can query the vehicle, so records may have come in since the drain
    // above.
    m_tracer.drain();
    // Let the vehicle's last notifications land before the process goes.
    sim::setResponder(nullptr);
    m_vehicle.setListener(nullptr);
    sim::waitIdle();
    sim::stopWorkers();
    return code;
}

} // namespace host
