#ifndef HOST_HMI_QUICKTEST_LISTING_H
#define HOST_HMI_QUICKTEST_LISTING_H

namespace quicktest {

// For -functions: Qt Quick Test names each test function of a file it has
// compiled (without running it) in a debug message, which the runner's quiet
// debug stream, or QT_LOGGING_RULES, would swallow. From here on the default
// category's debug messages are printed on stdout, one line each, as QtTest
// lists the functions of a C++ test; everything else goes its usual way.
void listFunctionsOnStdout();

} // namespace quicktest

#endif
