/*
 * Records signals in a ring of fixed size and presents them as a list model, newest first. The tap
 * calls signalArrived(), record() stores an entry and starts a timer, and publish() passes on all
 * that came since the last tick, so a burst does not cost the view one update per signal. Entries
 * go by a running sequence number, and a second ring, m_rows, holds the numbers of the rows shown.
 * listen(), directly or through attach(), has to run first, as it fills the tables of signal
 * kinds.
 */
#include "screens/signal_log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace host {

// A capacity of zero or less becomes 1, since ring positions are taken modulo the capacity.
SignalLog::SignalLog(int capacity, QObject* parent)
    : QAbstractListModel(parent), m_capacity(qMax(1, capacity)),
      m_ring(static_cast<size_t>(m_capacity)), m_rows(static_cast<size_t>(m_capacity)) {
    // record() starts this timer only when it is idle, so the tick follows the first new entry by
    // kPublishMs and a steady stream of signals cannot put it off.
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(kPublishMs);
    connect(&m_publishTimer, &QTimer::timeout, this, &SignalLog::publish);
}

SignalLog::~SignalLog() = default;

void SignalLog::listen(SignalTap* tap, std::function<qint64()> clock) {
    m_clock = std::move(clock);
    for (const SignalTap::Kind& k : tap->kinds()) {
        // Keeps one place per kind of the tap, so that the tap's numbers can index the table;
        // kinds not its own stay at -1 and record() drops them. Own, not own, own gives 0, -1, 1.
        m_kindOf.push_back(-1);
        if (!k.own)
            continue;
        m_kindOf.back() = static_cast<int>(m_kinds.size());
        m_kinds.push_back({k.name, k.types});
        m_kindShown.push_back(matches(m_kindOf.back()));
    }
    tap->addListener(this);
}

void SignalLog::attach(QObject* source, std::function<qint64()> clock) {
    // Kept as a member, so the tap lives on after this call.
    m_ownTap = std::make_unique<SignalTap>(source);
    listen(m_ownTap.get(), std::move(clock));
}

void SignalLog::signalArrived(int kind, void** args) {
    if (kind >= 0 && kind < static_cast<int>(m_kindOf.size()))
        record(m_kindOf[static_cast<size_t>(kind)], args);
}

void SignalLog::record(int kind, void** args) {
    if (kind < 0 || kind >= static_cast<int>(m_kinds.size()))
        return;
    // The sequence number modulo the capacity is the slot: with a capacity of 4, entry 6 goes to
    // slot 2 and replaces entry 2.
    Entry& e = m_ring[static_cast<size_t>(m_total % static_cast<quint64>(m_capacity))];
    e.ms = m_clock ? m_clock() : 0;
    e.kind = kind;
    const QVector<int>& types = m_kinds[static_cast<size_t>(kind)].types;
    for (int p = 0; p < 2; ++p) {
        e.args[p] = 0;
        if (p >= types.size())
            continue;
        // In Qt's argument array, place 0 belongs to the return value, so parameter p is found at
        // p + 1.
        if (types[p] == QMetaType::Int)
            e.args[p] = *static_cast<const int*>(args[p + 1]);
        else if (types[p] == QMetaType::Bool)
            e.args[p] = *static_cast<const bool*>(args[p + 1]) ? 1 : 0;
    }
    ++m_total;
    // Paused, the tick still updates the counts the view shows.
    if (!m_publishTimer.isActive())
        m_publishTimer.start();
}

const SignalLog::Entry* SignalLog::entry(quint64 seq) const {
    // The first test also keeps the unsigned subtraction from wrapping. With 6 recorded and a
    // capacity of 4, numbers 2 to 5 are found, while 1 is gone because 6 - 1 exceeds 4.
    if (seq >= m_total || m_total - seq > static_cast<quint64>(m_capacity))
        return nullptr; // not yet, or overwritten since
    return &m_ring[static_cast<size_t>(seq % static_cast<quint64>(m_capacity))];
}

bool SignalLog::matches(int kind) const {
    return m_filter.isEmpty() ||
           m_kinds[static_cast<size_t>(kind)].name.contains(m_filter, Qt::CaseInsensitive);
}

int SignalLog::kept() const {
    return static_cast<int>(qMin<quint64>(m_total, static_cast<quint64>(m_capacity)));
}

// Rows count from the newest, the ring from the oldest: with three rows starting at slot 0, row 0
// reads slot 2 and row 2 reads slot 0.
quint64 SignalLog::rowSeq(int row) const {
    return m_rows[(m_rowStart + m_rowCount - 1 - static_cast<size_t>(row)) % m_rows.size()];
}

void SignalLog::pushRow(quint64 seq) {
    // A full ring gives up its oldest row to make room.
    if (m_rowCount == m_rows.size()) {
        m_rowStart = (m_rowStart + 1) % m_rows.size();
        --m_rowCount;
    }
    m_rows[(m_rowStart + m_rowCount) % m_rows.size()] = seq;
    ++m_rowCount;
}

void SignalLog::publish() {
    m_publishTimer.stop();
    if (m_paused || m_published == m_total) {
        tellCounts();
        return;
    }
    const quint64 oldest =
        m_total > static_cast<quint64>(m_capacity) ? m_total - static_cast<quint64>(m_capacity) : 0;
    const quint64 from = qMax(m_published, oldest);
    // Entries overwritten since the rows were last told leave at the bottom.
    size_t gone = 0;
    // Sequence numbers rise along the row ring, so the outdated ones are all at its start and the
    // search can stop at the first that is still kept.
    while (gone < m_rowCount && m_rows[(m_rowStart + gone) % m_rows.size()] < oldest)
        ++gone;
    size_t fresh = 0;
    for (quint64 s = from; s < m_total; ++s)
        fresh += m_kindShown[static_cast<size_t>(entry(s)->kind)] ? 1 : 0;
    // When half the capacity or more is new, one model reset replaces the separate removal and
    // insertion: with a capacity of 1000, 500 fresh rows reset and 499 are inserted.
    if (fresh + m_rowCount - gone > m_rows.size() || fresh >= m_rows.size() / 2) {
        beginResetModel();
        // Has to precede rebuildRows(), which collects entries only up to m_published.
        m_published = m_total;
        rebuildRows();
        endResetModel();
        tellCounts();
        return;
    }
    if (gone > 0) {
        const int count = static_cast<int>(m_rowCount);
        // The oldest rows are the view's last ones: of 10 rows with 3 gone, rows 7 to 9 are
        // removed.
        beginRemoveRows(QModelIndex(), count - static_cast<int>(gone), count - 1);
        m_rowStart = (m_rowStart + gone) % m_rows.size();
        m_rowCount -= gone;
        endRemoveRows();
    }
    if (fresh > 0) {
        // The fit test above has left enough room, so pushRow() drops no row inside this
        // insertion, which the model would not have announced.
        beginInsertRows(QModelIndex(), 0, static_cast<int>(fresh) - 1);
        for (quint64 s = from; s < m_total; ++s)
            if (m_kindShown[static_cast<size_t>(entry(s)->kind)])
                pushRow(s);
        m_published = m_total;
        endInsertRows();
    }
    // Also moves on when the filter hid every new entry, so they are not looked at again on the
    // next tick.
    m_published = m_total;
    tellCounts();
}

void SignalLog::tellCounts() {
    m_told = {total(), kept(), unseen()};
    emit countsChanged();
}

void SignalLog::rebuildRows() {
    m_rowStart = 0;
    m_rowCount = 0;
    const quint64 oldest = m_published > static_cast<quint64>(m_capacity)
                               ? m_published - static_cast<quint64>(m_capacity)
                               : 0;
    for (quint64 s = oldest; s < m_published; ++s)
        if (m_kindShown[static_cast<size_t>(entry(s)->kind)])
            pushRow(s);
}

// Pausing holds back only the rows: record() goes on filling the ring, and resuming publishes at
// once what it still keeps.
void SignalLog::setPaused(bool paused) {
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
    if (!m_paused)
        publish();
}

void SignalLog::setFilter(const QString& filter) {
    const QString f = filter.trimmed();
    if (f == m_filter)
        return;
    m_filter = f;
    // The filter is matched once per kind, so choosing rows takes only a table lookup per entry.
    for (size_t k = 0; k < m_kinds.size(); ++k)
        m_kindShown[k] = matches(static_cast<int>(k));
    beginResetModel();
    rebuildRows();
    endResetModel();
    emit filterChanged();
}

int SignalLog::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rowCount);
}

// Only two arguments are stored per entry; further ones show as a question mark, as in "(5, 0,
// ?)".
QString SignalLog::argsText(const Entry& e) const {
    const Kind& k = m_kinds[static_cast<size_t>(e.kind)];
    if (k.types.isEmpty())
        return QString();
    QStringList parts;
    for (int p = 0; p < k.types.size(); ++p)
        parts << (p < 2 ? QString::number(e.args[p]) : QStringLiteral("?"));
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The time is padded to eight characters to line up the names: 12345 ms becomes "  12.345".
QString SignalLog::line(const Entry& e) const {
    return QString::number(static_cast<double>(e.ms) / 1000.0, 'f', 3).rightJustified(8) +
           QStringLiteral("  ") + m_kinds[static_cast<size_t>(e.kind)].name + argsText(e);
}

QVariant SignalLog::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(m_rowCount))
        return QVariant();
    const Entry* e = entry(rowSeq(index.row()));
    if (e == nullptr) // overwritten while the view was paused
        return role == LineRole ? QVariant(QStringLiteral("   …  (dropped)")) : QVariant();
    switch (role) {
    case TimeRole:
        return static_cast<double>(e->ms) / 1000.0;
    case NameRole:
        return m_kinds[static_cast<size_t>(e->kind)].name;
    case ArgsRole:
        return argsText(*e);
    case Qt::DisplayRole:
    case LineRole:
        return line(*e);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> SignalLog::roleNames() const {
    return {{TimeRole, "time"}, {NameRole, "name"}, {ArgsRole, "args"}, {LineRole, "line"}};
}

// Runs from the last row up, so the text reads oldest first, unlike the view; entries overwritten
// since are left out.
QString SignalLog::text() const {
    QString out;
    for (int row = static_cast<int>(m_rowCount) - 1; row >= 0; --row) {
        if (const Entry* e = entry(rowSeq(row)))
            out += line(*e) + QLatin1Char('\n');
    }
    return out;
}

// *seq is the caller's reading position and is moved past what is returned. With a capacity of 4,
// 10 recorded, *seq at 3 and max 2, it reports 3 dropped, adds entries 6 and 7 and leaves *seq at
// 8; the line about dropped entries does not count towards max.
QStringList SignalLog::linesSince(quint64* seq, int max) const {
    QStringList out;
    const quint64 oldest =
        m_total > static_cast<quint64>(m_capacity) ? m_total - static_cast<quint64>(m_capacity) : 0;
    if (*seq < oldest) {
        out << QStringLiteral("   …  (%1 dropped)").arg(oldest - *seq);
        *seq = oldest;
    }
    for (int n = 0; *seq < m_total && n < max; ++*seq, ++n)
        out << line(*entry(*seq));
    return out;
}

void SignalLog::copy() const {
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(text());
}

} // namespace host
