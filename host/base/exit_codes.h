#ifndef HOST_BASE_EXIT_CODES_H
#define HOST_BASE_EXIT_CODES_H

// The exit codes of hmi-host and hmi-ctl, in one place. The manual's tables
// (docs/hmi-host.md "Exit codes", docs/scenarios.md for hmi-ctl) list each
// code and no other; tst_docs checks them against the lists below. The codes
// from 64 on are those of sysexits.h.

namespace host {

// hmi-host.
enum HostExit : int {
    kExitOk = 0,               // the run ended and every line of it held
    kExitFailed = 1,           // a scenario line failed, or an expect did not hold
    kExitCannotStart = 2,      // no plug-in to load, no control socket, no --qml folder
    kExitPluginNotStarted = 3, // CreateAppControl failed or published no controller
    kExitScreensNotLoaded = 4, // the window or its screens did not load
    kExitNotRun = 5,           // nothing failed, but an expect never ran: the session ended first
    kExitUsage = 64,           // a bad command line (EX_USAGE)
    kExitBadScenario = 65,     // the scenario cannot be read or does not parse (EX_DATAERR)
    kExitCannotCreate = 73,    // an output file or folder cannot be made at start (EX_CANTCREAT)
    kExitWriteFailed = 74,     // an output could not be written whole (EX_IOERR)
};

// 128 + N: ended by signal N. A stop signal (SIGHUP, SIGINT, SIGTERM) gives
// it when an output could not be written; a fatal one always.
constexpr int kExitSignalBase = 128;
constexpr int exitBySignal(int signal) {
    return kExitSignalBase + signal;
}

// hmi-ctl.
enum CtlExit : int {
    kCtlOk = 0,          // every answer was ok
    kCtlErrorAnswer = 1, // an answer was an error
    kCtlNoHost = 2,      // the host cannot be reached, or stopped answering
    kCtlUsage = 64,      // a bad command line (EX_USAGE)
    kCtlBadLine = 65,    // a line of the input is not a line of text (EX_DATAERR)
    kCtlCannotRead = 66, // the input file cannot be read (EX_NOINPUT)
};

// Every code each program ends with, for the manual's check; kExitSignalBase
// stands for the codes 128 + N.
constexpr int kHostExitCodes[] = {
    kExitOk,        kExitFailed, kExitCannotStart, kExitPluginNotStarted, kExitScreensNotLoaded,
    kExitNotRun,    kExitUsage,  kExitBadScenario, kExitCannotCreate,     kExitWriteFailed,
    kExitSignalBase};
constexpr int kCtlExitCodes[] = {kCtlOk,    kCtlErrorAnswer, kCtlNoHost,
                                 kCtlUsage, kCtlBadLine,     kCtlCannotRead};

} // namespace host

#endif
