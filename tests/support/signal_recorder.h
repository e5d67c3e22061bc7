#ifndef SIGNAL_RECORDER_H
#define SIGNAL_RECORDER_H

// Records, in order, every signal an object emits, with its arguments and the
// thread it was delivered on, so that order checks are one table row each.

#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <QVector>

class SignalRecorder : public QObject {
public:
    struct Entry {
        QString name;      // "pdcchange"
        QVariantList args; // the arguments as emitted
        QThread* thread;   // thread the recorder saw it on
    };

    explicit SignalRecorder(QObject* sender);

    // "name" for argument-less signals, "name(a,b)" otherwise.
    QStringList calls() const;
    QStringList names() const;
    const QVector<Entry>& entries() const { return m_entries; }
    int count(const QString& name) const;
    void clear() { m_entries.clear(); }
    // Hook run while a signal is being delivered (for "state seen by a receiver").
    std::function<void(const Entry&)> onSignal;

    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

private:
    QObject* m_sender;
    QVector<int> m_signalIndex; // recorder slot -> sender method index
    QVector<Entry> m_entries;
};

#endif
