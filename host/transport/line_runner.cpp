/*
 * Turns a client's raw bytes into a command for the session and reports how it ended. run()
 * answers bad or blank lines itself and submits the rest; the completion callback records an
 * expectation's verdict, then answers. A non-empty name in m_pendingExpect marks an expectation
 * still waiting, which endPending() relies on.
 */
#include "transport/line_runner.h"

#include <QTextCodec>

#include "session/session.h"

namespace host {

namespace {

// A line is UTF-8 text: no NUL, no control characters but tabs.
bool isText(const QByteArray& line, QString* text) {
    for (char c : line) {
        // Where plain char is signed, the UTF-8 byte 0xc3 would compare as -61 and be refused as a
        // control character.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    QTextCodec::ConverterState state;
    *text = QTextCodec::codecForName("UTF-8")->toUnicode(line.constData(), line.size(), &state);
    // A line that ends inside a character is no text either.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

LineRunner::~LineRunner() {
    cancel();
}

void LineRunner::cancel() {
    if (m_task != nullptr)
        m_task->cancel();
}

void LineRunner::endPending() {
    if (m_task == nullptr || m_pendingExpect.name.isEmpty())
        return;
    m_task->cancel();
    m_pendingExpect.state = TestCaseResult::Skipped;
    m_pendingExpect.message = QStringLiteral("not finished: the session ended first");
    m_pendingExpect.seconds = m_clock.elapsed() / 1000.0;
    m_session->addControlResult(m_pendingExpect);
    // With the name empty again, a second call adds no duplicate result.
    m_pendingExpect = TestCaseResult();
}

void LineRunner::run(const QByteArray& raw, const Answer& answer) {
    QByteArray bytes = raw;
    // Only one CR goes, for CR LF clients; another would fail isText().
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    QString text;
    if (!isText(bytes, &text)) {
        answer(false, QStringLiteral("not a line of text (control characters or bad UTF-8)"));
        return;
    }
    const QStringList words = splitWords(text);
    if (words.isEmpty()) {
        answer(true, QString());
        return;
    }
    Command command;
    QString error;
    if (!parseCommand(words, &command, &error)) {
        answer(false, error);
        return;
    }
    const bool isExpect = command.kind == Command::Expect;
    // Set before submit(), since the callback may run inside it and reads both this and the clock.
    m_pendingExpect = TestCaseResult();
    if (isExpect)
        m_pendingExpect.name = "expect " + command.expect->text;
    m_clock.start();
    m_task = m_session->submit(
        command, m_source, [this, isExpect, answer](bool ok, const QString& message) {
            if (isExpect) {
                TestCaseResult r = m_pendingExpect;
                r.state = ok ? TestCaseResult::Passed : TestCaseResult::Failed;
                r.message = message;
                r.seconds = m_clock.elapsed() / 1000.0;
                m_session->addControlResult(r);
            }
            // Cleared before answering: the answer may start the next run(), whose expectation a
            // later reset would wipe.
            m_pendingExpect = TestCaseResult();
            answer(ok, message);
        });
}

} // namespace host
