#ifndef HOST_EXPECT_KINDS_H
#define HOST_EXPECT_KINDS_H

// The kinds of `expect` line, one row each: the word that names it, whether
// `expect no` takes it, how its words parse, how one look checks it and which
// names of the running host it needs. A new kind is a value of
// Expectation::What, its functions in expect_kinds.cpp and a row of
// expectKinds(); parseExpect(), Expectation::check() and unknownName() find it
// there.

#include <QString>
#include <QStringList>

#include "commands/expect.h"

namespace host {

struct ExpectKind {
    Expectation::What what;
    // The word after `expect` that names it ("vehicle"), or null for the two
    // told apart by their shape: a call (a word with '(') and a controller
    // property or query (any other name).
    const char* word;
    // `expect no WORD ...` exists: fails once one is seen, holds when the
    // window has passed without one.
    bool absentForm;
    // The words from its own word on (a call's and a property's: all of them);
    // *e already holds the deadline, the text and whether it is absent.
    bool (*parse)(const QStringList& words, Expectation* e, QString* error);
    // One look (Expectation::check); *settled starts false.
    bool (*check)(const Expectation& e, Probe& probe, quint64 since, QString* got, bool* settled);
    // Why the line names something the running host lacks, or ""; null when
    // it names nothing the host could lack.
    QString (*unknownName)(const Expectation& e, Probe& probe);
};

// Every kind, each once.
const QVector<ExpectKind>& expectKinds();
// The row of a kind; every value of Expectation::What has one.
const ExpectKind& expectKind(Expectation::What what);
// The kind the words after `expect` (and after `no`, when absent) are: by its
// word, else a call by its shape, else a property. Null when absent and the
// word is no kind's with an absent form.
const ExpectKind* expectKindOf(const QStringList& words, bool absent);

// Seconds with up to three decimals, as scenario times are written.
bool parseExpectSeconds(const QString& text, qint64* ms);
// Takes a trailing "NAME VALUE" (count N, for SECONDS) off words.
bool takeTrailingWord(QStringList* words, const char* name, QString* value);

} // namespace host

#endif
