/*
 * Stores delay figures by tag; each write ends in one bump(), even when no value changed, raising
 * the revision before the signal.
 */
#include "NodeDelays.h"

void NodeDelays::set(const QString& tag, int figure) {
    m_values.insert(tag, figure);
    bump();
}

void NodeDelays::setAll(const QHash<QString, int>& figures) {
    for (auto it = figures.begin(); it != figures.end(); ++it) m_values.insert(it.key(), it.value());
    bump();
}

void NodeDelays::clear() {
    m_values.clear();
    bump();
}

void NodeDelays::bump() {
    ++m_revision;
    Q_EMIT changed();
}
