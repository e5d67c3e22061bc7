#ifndef HOST_COMMAND_CATALOG_H
#define HOST_COMMAND_CATALOG_H

// The command table as the browser panel's page builds its controls from it:
// every command with its group, the forms of its arguments, its help and the
// names its placeholders stand for, in the table's order.

#include <QJsonArray>

namespace host {

QJsonArray commandCatalog();

} // namespace host

#endif
