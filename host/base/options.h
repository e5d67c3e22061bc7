#ifndef HOST_BASE_OPTIONS_H
#define HOST_BASE_OPTIONS_H

// What hmi-host's command line asked for, as the session and the program's
// phases read it. The parser is app/options.h; a new option is a field here,
// a member of the Declared table in app/options.cpp, an entry in its
// addOptions() list and the line of parseOptions() that fills it.

#include <QString>
#include <QStringList>

namespace host {

enum class TraceFormat { Text, Json };

struct Options {
    QString plugin;
    QString scenario;
    QString record;
    QString screenshotDir;
    QString dumpState;
    QString junit;
    QString coverage; // interface coverage of the run, "" for none
    QString control;  // control socket path; "" without live control
    QString panel;    // [ADDRESS:]PORT of the browser panel; "" without one
    QString panelTokenFile;
    QStringList failAttach;
    QString qmlDir;    // screens from this folder instead of the built-in ones
    QString exportQml; // copy the built-in screens into this folder and exit
    TraceFormat traceFormat = TraceFormat::Text;
    bool trace = false;
    bool offscreen = false;
    bool exitAtEnd = false;
    bool virtualTime = false; // the session runs on the virtual clock
    bool failFast = false;
    bool log = false;
    QString platform; // Qt's -platform, when given
};

} // namespace host

#endif
