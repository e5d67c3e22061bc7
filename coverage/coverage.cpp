/*
 * Counts which parts of an interface a run has used and compares them with the full list of what
 * exists. Counts are kept in a nested map from topic to item to detail, and every addition goes
 * through one capped step, whether it comes from a live note, a merge or a loaded file. The JSON
 * form carries counts between runs. Reporting first reduces a run and a universe to one row per
 * topic, which the text form prints alone, while the HTML form goes back to both for the single
 * items.
 */
#include "coverage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace coverage {

// These texts are map keys and JSON keys as well as labels. After a change, counts saved under the
// old text still load, but report no longer finds them.
const char* const kPropertiesRead = "properties read";
const char* const kPropertiesWritten = "properties written";
const char* const kSignalsEmitted = "signals emitted";
const char* const kSlotsCalled = "slots called";
const char* const kInvokablesCalled = "invokables called";
const char* const kOpcodesSent = "opcodes sent";
const char* const kOpcodesReceived = "opcodes received";
const char* const kZoneCodes = "zone codes";
const char* const kPageStates = "page states";
const char* const kConnectionStates = "connection states";

// The order here is the order of the report's rows. A topic not listed can be noted and saved but
// gets no row.
QStringList topics() {
    return {kPropertiesRead, kPropertiesWritten, kSignalsEmitted, kSlotsCalled, kInvokablesCalled,
            kOpcodesSent,    kOpcodesReceived,   kZoneCodes,      kPageStates,  kConnectionStates};
}

namespace {
// Written by toJson and required by fromJson, so raising it makes files saved before unreadable.
constexpr int kFormat = 1;
} // namespace

void Coverage::note(const QString& topic, const QString& item, const QString& detail,
                    qint64 times) {
    // operator[] creates the missing levels, with a new count starting at 0.
    qint64& count = m_topics[topic][item][detail];
    // Compares against the room left instead of adding first, so the sum cannot overflow. With
    // count 2 below kMaxCount and times 5, 5 >= 2 holds and the count stays at kMaxCount.
    count = times >= kMaxCount - count ? kMaxCount : count + times;
}

// Adds through note, so merged sums stop at kMaxCount too.
void Coverage::merge(const Coverage& other) {
    for (auto t = other.m_topics.begin(); t != other.m_topics.end(); ++t)
        for (auto i = t.value().begin(); i != t.value().end(); ++i)
            for (auto d = i.value().begin(); d != i.value().end(); ++d)
                note(t.key(), i.key(), d.key(), d.value());
}

const QMap<QString, Details>& Coverage::items(const QString& topic) const {
    // Gives an unknown topic something lasting to refer to; operator[] would insert the topic,
    // which a const method may not do.
    static const QMap<QString, Details> kNone;
    auto it = m_topics.find(topic);
    return it == m_topics.end() ? kNone : it.value();
}

QByteArray Coverage::toJson() const {
    QJsonObject topicsObject;
    for (auto t = m_topics.begin(); t != m_topics.end(); ++t) {
        QJsonObject itemsObject;
        for (auto i = t.value().begin(); i != t.value().end(); ++i) {
            QJsonObject details;
            // JSON numbers are doubles, which hold whole numbers exactly up to 2^53.
            for (auto d = i.value().begin(); d != i.value().end(); ++d)
                details.insert(d.key(), static_cast<double>(d.value()));
            itemsObject.insert(i.key(), details);
        }
        topicsObject.insert(t.key(), itemsObject);
    }
    QJsonObject root;
    root.insert(QStringLiteral("coverage"), kFormat);
    root.insert(QStringLiteral("topics"), topicsObject);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Reads into a local object and assigns *out only at the end, so a failure leaves *out as it was
// and puts the reason in *error.
bool Coverage::fromJson(const QByteArray& json, Coverage* out, QString* error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (doc.isNull()) {
        *error =
            QStringLiteral("not JSON: %1 at offset %2").arg(parse.errorString()).arg(parse.offset);
        return false;
    }
    const QJsonObject root = doc.object();
    // A missing or non-numeric format becomes -1 and is refused. So is a file whose top level is
    // an array, as its object() is empty.
    if (root.value(QStringLiteral("coverage")).toInt(-1) != kFormat ||
        !root.value(QStringLiteral("topics")).isObject()) {
        *error = QStringLiteral("not a coverage file of format %1").arg(kFormat);
        return false;
    }
    Coverage c;
    const QJsonObject topicsObject = root.value(QStringLiteral("topics")).toObject();
    for (auto t = topicsObject.begin(); t != topicsObject.end(); ++t) {
        // toObject() turns any other type into an empty object, so without this check a malformed
        // topic would vanish silently. The same holds for items below.
        if (!t.value().isObject()) {
            *error = QStringLiteral("topic '%1' is not an object").arg(t.key());
            return false;
        }
        const QJsonObject itemsObject = t.value().toObject();
        for (auto i = itemsObject.begin(); i != itemsObject.end(); ++i) {
            if (!i.value().isObject()) {
                *error = QStringLiteral("%1: '%2' is not an object").arg(t.key(), i.key());
                return false;
            }
            const QJsonObject details = i.value().toObject();
            // An item with an empty object adds nothing here and is therefore not in the result.
            for (auto d = details.begin(); d != details.end(); ++d) {
                // In range before it is converted; NaN fails both comparisons.
                const double n = d.value().toDouble(-1);
                // Zero is refused because report goes by an item's presence alone: an item stored
                // with count 0 would pass as covered. Text fails isDouble(), and 2.5 fails the
                // comparison with its floor.
                if (!d.value().isDouble() || !(n >= 1 && n <= double(kMaxCount)) ||
                    n != std::floor(n)) {
                    *error = QStringLiteral("%1: %2: count of '%3' is not a whole number from 1 "
                                            "to %4")
                                 .arg(t.key(), i.key(), d.key(), QString::number(kMaxCount));
                    return false;
                }
                c.note(t.key(), i.key(), d.key(), static_cast<qint64>(n));
            }
        }
    }
    *out = c;
    return true;
}

// Sets what was seen against what exists, topic by topic. With a universe of a and b and a run
// that saw b and c, the row has covered 1, total 2, never a, outside c.
QVector<TopicReport> report(const Coverage& run, const Universe& universe) {
    QVector<TopicReport> rows;
    for (const QString& topic : topics()) {
        TopicReport r;
        r.topic = topic;
        // A topic the universe lacks gives an empty list: total 0, with everything seen in it
        // reported as outside.
        const QStringList all = universe.items.value(topic);
        const QMap<QString, Details>& seen = run.items(topic);
        r.total = all.size();
        for (const QString& item : all) {
            if (seen.contains(item))
                ++r.covered;
            else
                r.never << item;
        }
        // A set, so that each seen item is looked up without walking the list again.
        const QSet<QString> known(all.begin(), all.end());
        for (auto it = seen.begin(); it != seen.end(); ++it)
            if (!known.contains(it.key()))
                r.outside << it.key();
        rows << r;
    }
    return rows;
}

QString reportText(const QVector<TopicReport>& rows) {
    QString out;
    for (const TopicReport& r : rows) {
        // Negative widths align left: "page states" is filled up to 20 characters, and 3 of 12
        // becomes "   3/12  ", which keeps the slashes in one column.
        QString line =
            QStringLiteral("%1 %2/%3").arg(r.topic, -20).arg(r.covered, 4).arg(r.total, -4);
        if (!r.never.isEmpty())
            line += QStringLiteral("  never: ") + r.never.join(QStringLiteral(", "));
        if (!r.outside.isEmpty())
            line +=
                QStringLiteral("  outside the interface: ") + r.outside.join(QStringLiteral(", "));
        // Trimming removes the padding after the total when no names follow it.
        out += line.trimmed() + '\n';
    }
    return out;
}

namespace {
// Used for both the link and the heading's id, so the two agree: "page states" becomes
// "page-states", as an id may not contain spaces.
QString anchor(const QString& topic) {
    return QString(topic).replace(' ', '-');
}
} // namespace

// rows must come from report with the same run and universe: the figures are taken from rows, the
// item lists from the other two, and they would contradict each other otherwise.
QString reportHtml(const QVector<TopicReport>& rows, const Coverage& run,
                   const Universe& universe) {
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                        "<title>Interface coverage</title><style>"
                        "body{font-family:sans-serif}td,th{padding:2px 8px;text-align:left}"
                        ".never{background:#fdd}.seen{background:#dfd}</style></head><body>\n"
                        "<h1>Interface coverage</h1>\n<table>\n"
                        "<tr><th>topic</th><th>covered</th><th>total</th></tr>\n");
    for (const TopicReport& r : rows)
        h += QStringLiteral("<tr><td><a href=\"#%1\">%2</a></td><td>%3</td><td>%4</td></tr>\n")
                 .arg(anchor(r.topic), r.topic.toHtmlEscaped(), QString::number(r.covered),
                      QString::number(r.total));
    h += QStringLiteral("</table>\n");
    for (const TopicReport& r : rows) {
        h += QStringLiteral("<h2 id=\"%1\">%2: %3 of %4</h2>\n<table>\n")
                 .arg(anchor(r.topic), r.topic.toHtmlEscaped(), QString::number(r.covered),
                      QString::number(r.total));
        const QMap<QString, Details>& seen = run.items(r.topic);
        // The universe's items come first in their own order, then those outside it, which show up
        // as seen.
        for (const QString& item : universe.items.value(r.topic) + r.outside) {
            // value() returns an empty map for an item never seen, which below selects the "never"
            // class and a count of 0.
            const Details d = seen.value(item);
            qint64 times = 0;
            QStringList details;
            for (auto it = d.begin(); it != d.end(); ++it) {
                // Capped like note, since the details of one item can together exceed kMaxCount.
                times = std::min(kMaxCount, times + it.value());
                // An unnamed detail counts towards the total but is not listed: 3 without a name
                // and 2 for "on" show as 5 and "(on) 2".
                if (!it.key().isEmpty())
                    details << QStringLiteral("(%1) %2").arg(it.key(), QString::number(it.value()));
            }
            // One arg() for all: a name's own %1 stays text.
            h += QStringLiteral("<tr class=\"%1\"><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                     .arg(QLatin1String(d.isEmpty() ? "never" : "seen"), item.toHtmlEscaped(),
                          QString::number(times),
                          details.join(QStringLiteral(", ")).toHtmlEscaped());
        }
        h += QStringLiteral("</table>\n");
    }
    h += QStringLiteral("</body></html>\n");
    return h;
}

} // namespace coverage
