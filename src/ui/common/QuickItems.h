#pragma once

#include <QString>

class QQuickItem;

namespace QuickItems {
// The first item named `name` in the visual tree under `root` (root included), or null. Walks
// visual children, which also reaches delegates that QObject::findChild does not.
QQuickItem* find(QQuickItem* root, const QString& name);
} // namespace QuickItems
