#ifndef PLUGIN_FIXTURE_H
#define PLUGIN_FIXTURE_H

// Starting the plug-in the way the host does, and small helpers around the
// simulator for tests.

#include <QQmlContext>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <vector>

#include "ACCtrl.h"
#include "sim_control.h"

namespace fixture {

struct HostReport {
    int calls = 0;
    void* loaderData = nullptr;
    int result = -1;
};

// Result of the host callback of the last startPlugin().
HostReport& hostReport();

// Calls CreateAppControl with the engine's root context (the controller
// singleton is created on the first call of the process) and returns it.
CACCtrl* startPlugin(QQmlEngine& engine, const QString& name = QStringLiteral("acCtrl"));

// Waits until the simulator's workers are idle and the owning thread has run
// every event they posted.
void settle();

// Lines of the simulator log as QStrings.
QStringList errorLines();
QStringList debugLines(int module, int level = 0);
QStringList callTrail();
// Entries of callTrail(): a core RPC read or command of the code.
QString readCall(uint16_t code);
QString commandCall(uint16_t code);

std::vector<uint8_t> bytes(std::initializer_list<int> values);
QString hex(const std::vector<uint8_t>& bytes);

} // namespace fixture

#endif
