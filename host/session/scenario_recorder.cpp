#include "session/scenario_recorder.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

#include "base/output.h"
#include "base/unix_signals.h"
#include "commands/scenario.h"
#include "session/reports.h"

namespace host {

namespace {
QString number(double x) {
    return QString::number(x, 'g', 7);
}
} // namespace

ScenarioRecorder::ScenarioRecorder(const QString& path, std::function<qint64()> clock,
                                   Reports* reports)
    : m_path(path), m_clock(std::move(clock)), m_reports(reports) {}

ScenarioRecorder::~ScenarioRecorder() {
    // A session that never got to its end leaves no side file (the journal's
    // destructor removes it); one that crashed leaves it, as nothing here runs
    // then.
}

bool ScenarioRecorder::open(QString* error) {
    if (m_path.isEmpty())
        return true;
    QString why;
    m_journal = OutputFile::open(m_path, OutputFile::Kind::Journal, &why);
    if (m_journal == nullptr) {
        *error = QStringLiteral("cannot write the recording %1: %2").arg(m_path, why);
        return false;
    }
    notePartialRecording(m_journal->sidePath());
    write("# hmi-host session recording; play it with --scenario\n");
    return true;
}

bool ScenarioRecorder::write(const QByteArray& bytes) {
    if (m_journal == nullptr)
        return false;
    // Flushed line by line: a crash keeps every line, and a full disk shows
    // at the line that hit it.
    QString why;
    if (m_journal->write(bytes, &why))
        return true;
    m_reports->writeFailed(QStringLiteral("recording"), m_path, why);
    notePartialRecording(QString());
    m_journal.reset();
    return false;
}

void ScenarioRecorder::record(const QString& line) {
    write(QStringLiteral("%1 %2\n").arg(formatTime(m_clock()), line).toUtf8());
}

void ScenarioRecorder::watch(QQuickWindow* window) {
    m_window = window;
    m_filtered = window;
    window->installEventFilter(this);
}

void ScenarioRecorder::unwatch() {
    if (m_window != nullptr)
        m_window->removeEventFilter(this);
    m_filtered = nullptr;
}

void ScenarioRecorder::setDisplay(QQuickItem* display) {
    m_display = display;
    m_tracking = false;
}

void ScenarioRecorder::finish() {
    record(QStringLiteral("end"));
    QString why;
    if (m_journal != nullptr && !m_journal->commit(&why)) {
        if (!m_journal->sidePath().isEmpty())
            why = QStringLiteral("%1 (the recording is in %2)").arg(why, m_journal->sidePath());
        m_reports->writeFailed(QStringLiteral("recording"), m_path, why);
    }
    m_journal.reset();
    notePartialRecording(QString());
}

bool ScenarioRecorder::eventFilter(QObject* watched, QEvent* event) {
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

} // namespace host
