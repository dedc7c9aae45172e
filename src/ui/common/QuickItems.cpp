/*
 * Searches depth first: an item is tested before its children, and the first match ends the walk.
 */
#include "QuickItems.h"

#include <QQuickItem>

namespace QuickItems {

QQuickItem* find(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
}

} // namespace QuickItems
