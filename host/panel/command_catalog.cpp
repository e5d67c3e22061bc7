/*
 * Turns the command table into the JSON array that PanelServer keeps and PanelClient sends in its
 * hello message. Nothing is cached here, so a call builds the array anew.
 */
#include "panel/command_catalog.h"

#include <QJsonObject>

#include "commands/command_table.h"

namespace host {

QJsonArray commandCatalog() {
    QJsonArray out;
    for (const CommandSpec& spec : commandTable()) {
        QJsonObject values;
        // insert() replaces, so of two entries with the same name the later one stays.
        for (const auto& v : spec.values)
            values.insert(v.first, QJsonArray::fromStringList(v.second));
        out.append(QJsonObject{{"name", spec.name},
                               {"group", groupTitle(spec.kind)},
                               {"forms", QJsonArray::fromStringList(spec.forms)},
                               {"usages", QJsonArray::fromStringList(usages(spec))},
                               {"help", spec.help},
                               {"fullHelp", fullHelp(spec)},
                               {"values", values}});
    }
    return out;
}

} // namespace host
