#ifndef COVERAGE_H
#define COVERAGE_H

// Interface coverage of a run: what of the controller's interface and of the
// opcode table a run touched, by topic, item and detail (for a signal: one
// distinct argument list), each with how often. Runs merge by adding counts;
// a report holds them against a Universe of everything there is to touch.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace coverage {

// Topics, in report order.
extern const char* const kPropertiesRead;
extern const char* const kPropertiesWritten;
extern const char* const kSignalsEmitted;
extern const char* const kSlotsCalled;
extern const char* const kInvokablesCalled;
extern const char* const kOpcodesSent;
extern const char* const kOpcodesReceived;
extern const char* const kZoneCodes;
extern const char* const kPageStates;
extern const char* const kConnectionStates;
QStringList topics();

using Details = QMap<QString, qint64>; // detail -> count ("" when the item has none)
// Counts stop here: the largest whole number a JSON number holds exactly, so
// that every count written reads back as it was.
constexpr qint64 kMaxCount = qint64(1) << 53;

class Coverage {
public:
    // Adds times (1 or more), the sum saturating at kMaxCount.
    void note(const QString& topic, const QString& item, const QString& detail = QString(),
              qint64 times = 1);
    void merge(const Coverage& other);
    const QMap<QString, Details>& items(const QString& topic) const;
    bool isEmpty() const { return m_topics.isEmpty(); }

    // {"coverage":1,"topics":{TOPIC:{ITEM:{DETAIL:COUNT}}}}
    QByteArray toJson() const;
    // False with a message for anything that is not such a document.
    static bool fromJson(const QByteArray& json, Coverage* out, QString* error);

private:
    QMap<QString, QMap<QString, Details>> m_topics;
};

// Everything there is to touch, per topic, in the interface's own order.
struct Universe {
    QMap<QString, QStringList> items;
};

struct TopicReport {
    QString topic;
    int covered = 0;
    int total = 0;
    QStringList never;   // in the universe, not touched
    QStringList outside; // touched, but not in the universe
};

QVector<TopicReport> report(const Coverage& run, const Universe& universe);
// One line per topic: "signals emitted       20/49  never: a, b".
QString reportText(const QVector<TopicReport>& rows);
// A page of its own: the summary table, then every item with its counts and details.
QString reportHtml(const QVector<TopicReport>& rows, const Coverage& run, const Universe& universe);

} // namespace coverage

#endif
