// acctrl-interface: the controller's meta-object against the release's
// committed baseline (abi/acCtrl-<version>.meta).
//
//   acctrl-interface                 print the meta-object's text
//   acctrl-interface --check FILE    fail (exit 1) on what FILE holds and the
//                                    plug-in no longer does; additions pass
//   acctrl-interface --write FILE    write the text to FILE (a release's update)

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

#include "ACCtrl.h"
#include "meta_dump.h"

namespace {

// Returns 64, the conventional exit status for a command-line usage error, so a script can tell a
// wrong call from the 1 of a failed check or write.
int usage() {
    std::fputs("usage: acctrl-interface [--check FILE | --write FILE]\n", stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Passes with no arguments, or with one known option and its file. From here on args has size
    // 0 or 2, so args[1] exists whenever args is not empty, and an option other than --write can
    // only be --check.
    if (!(args.isEmpty() || (args.size() == 2 && (args[0] == QLatin1String("--check") ||
                                                  args[0] == QLatin1String("--write")))))
        return usage();
    const QStringList dump = interface::dumpMetaObject(&CACCtrl::staticMetaObject);
    QTextStream out(stdout);
    if (args.isEmpty()) {
        for (const QString& line : dump)
            out << line << '\n';
        return 0;
    }
    const QString file = args[1];
    if (args[0] == QLatin1String("--write")) {
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // failed open, write or commit leaves the old baseline as it was.
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text) ||
            f.write(dump.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !f.commit()) {
            out << "FAIL: cannot write " << file << ": " << f.errorString() << '\n';
            return 1;
        }
        out << "meta-object of CACCtrl: " << dump.size() << " lines written to " << file << '\n';
        return 0;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        out << "FAIL: cannot read " << file << ": " << f.errorString() << '\n';
        return 1;
    }
    // The text that --write produces ends in a newline, so the split yields a last empty string:
    // "a\nb\n" gives "a", "b" and "". compareDumps skips it.
    const QStringList baseline = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QStringList added;
    const QStringList problems = interface::compareDumps(baseline, dump, &added);
    // Printed before the verdict, so additions are listed on a failing check too.
    for (const QString& line : added)
        out << "added: " << line << '\n';
    if (!problems.isEmpty()) {
        out << "FAIL: the meta-object of CACCtrl breaks " << file << ":\n";
        for (const QString& p : problems)
            out << "  " << p << '\n';
        return 1;
    }
    out << "meta-object of CACCtrl: every item of " << file << " unchanged (" << added.size()
        << " added)\n";
    return 0;
}
