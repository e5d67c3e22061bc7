#ifndef HOST_SIGNAL_LOG_H
#define HOST_SIGNAL_LOG_H

// The controller's signals as the screens receive them, for the log under the
// display: every signal with its arguments and its session time, kept in a ring
// of fixed size. Recording a signal allocates nothing; the view learns of new
// rows at most every kPublishMs, newest first, so a burst of thousands of
// signals costs one model update.

#include <QAbstractListModel>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "base/signal_tap.h"

namespace host {

class SignalLog : public QAbstractListModel, public SignalTap::Listener {
    Q_OBJECT
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(int capacity READ capacity CONSTANT)
    // The counts as of the last countsChanged, as the rows: a view made late
    // shows what one made at the start shows.
    Q_PROPERTY(qint64 total READ toldTotal NOTIFY countsChanged)   // seen this session
    Q_PROPERTY(int kept READ toldKept NOTIFY countsChanged)        // still in the ring
    Q_PROPERTY(qint64 unseen READ toldUnseen NOTIFY countsChanged) // arrived while paused
public:
    enum Role { TimeRole = Qt::UserRole + 1, NameRole, ArgsRole, LineRole };
    static constexpr int kPublishMs = 100;

    explicit SignalLog(int capacity = 10000, QObject* parent = nullptr);
    ~SignalLog() override;

    // Records every signal the tap's source's own class declares; clock()
    // gives the session time in milliseconds.
    void listen(SignalTap* tap, std::function<qint64()> clock);
    // The same through a tap of its own on source.
    void attach(QObject* source, std::function<qint64()> clock);
    void signalArrived(int kind, void** args) override;

    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    int capacity() const { return m_capacity; }
    qint64 total() const { return static_cast<qint64>(m_total); }
    int kept() const;
    qint64 unseen() const { return static_cast<qint64>(m_total - m_published); }
    qint64 toldTotal() const { return m_told.total; }
    int toldKept() const { return m_told.kept; }
    qint64 toldUnseen() const { return m_told.unseen; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows shown, oldest first, one line each: what Copy puts on the clipboard.
    Q_INVOKABLE QString text() const;
    Q_INVOKABLE void copy() const;
    // Shows what arrived since the last update now, not at the next tick.
    Q_INVOKABLE void publish();

    // The lines of every signal from sequence number *seq on (all of them,
    // whatever the view's filter), oldest first, at most max of them; *seq
    // moves past them. Signals overwritten in the ring since are one line
    // more that says how many. The browser panel's clients each read on from where they are.
    QStringList linesSince(quint64* seq, int max) const;

signals:
    void pausedChanged();
    void filterChanged();
    void countsChanged();

private:
    struct Kind {
        QString name;
        QVector<int> types; // QMetaType ids of the arguments
    };
    struct Entry {
        qint64 ms = 0;
        int kind = -1;
        int args[2] = {0, 0};
    };

    void record(int kind, void** args);
    const Entry* entry(quint64 seq) const;
    bool matches(int kind) const;
    QString argsText(const Entry& e) const;
    QString line(const Entry& e) const;
    void rebuildRows();
    // The visible rows, oldest first, as a ring of sequence numbers.
    quint64 rowSeq(int row) const; // row 0 is the newest
    void pushRow(quint64 seq);
    void tellCounts();

    int m_capacity;
    std::vector<Entry> m_ring;
    quint64 m_total = 0;     // signals recorded
    quint64 m_published = 0; // signals the rows reflect
    struct Counts {
        qint64 total = 0;
        int kept = 0;
        qint64 unseen = 0;
    } m_told;
    std::vector<quint64> m_rows;
    size_t m_rowStart = 0;
    size_t m_rowCount = 0;
    std::vector<Kind> m_kinds;
    std::vector<int> m_kindOf; // the tap's kind -> ours, or -1
    std::vector<bool> m_kindShown;
    QString m_filter;
    bool m_paused = false;
    std::function<qint64()> m_clock;
    std::unique_ptr<SignalTap> m_ownTap;
    QTimer m_publishTimer;
};

} // namespace host

#endif
