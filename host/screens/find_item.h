#ifndef HOST_FIND_ITEM_H
#define HOST_FIND_ITEM_H

#include <QList>
#include <QQuickItem>
#include <QString>

namespace host {

// Finds an item by objectName through the visual tree: items declared in a
// Window, a component or a Repeater need not be QObject children of the item
// they are shown in.
inline QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item == nullptr || item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace host

#endif
