#ifndef HOST_SCENARIO_RECORDER_H
#define HOST_SCENARIO_RECORDER_H

// --record FILE: the session as a scenario that plays back. Recorded commands
// and the user's presses, moves and releases on the display become timed
// lines, written as they happen (a journal: a crash keeps all up to it).

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>

#include "base/output.h"

namespace host {

class Reports;

class ScenarioRecorder : public QObject {
public:
    // clock gives the session time of a line; failures go to reports.
    ScenarioRecorder(const QString& path, std::function<qint64()> clock, Reports* reports);
    ~ScenarioRecorder() override;

    // Opens the file and writes its heading; true without --record.
    bool open(QString* error);
    // One line at the session's time now.
    void record(const QString& line);
    // Input on window's display is recorded from now on, until unwatch().
    void watch(QQuickWindow* window);
    void unwatch();
    void setDisplay(QQuickItem* display);
    // Ends the recording with `end` and puts the file in place.
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool write(const QByteArray& bytes);

    QString m_path;
    std::function<qint64()> m_clock;
    Reports* m_reports;
    std::unique_ptr<OutputFile> m_journal; // put in place when the session ends
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_display;
    QObject* m_filtered = nullptr; // the window whose input is recorded
    bool m_tracking = false;       // a recorded press on the display is down
};

} // namespace host

#endif
