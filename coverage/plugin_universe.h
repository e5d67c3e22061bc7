#ifndef COVERAGE_PLUGIN_UNIVERSE_H
#define COVERAGE_PLUGIN_UNIVERSE_H

// The universe of this plug-in: CACCtrl's meta-object, the platform's opcode
// table, the PDC zone table and the settings service's connection states.

#include "universe.h"

namespace coverage {

QVector<OpcodeEntry> opcodeTable();
ValueTables pluginValueTables();
Universe pluginUniverse();

} // namespace coverage

#endif
