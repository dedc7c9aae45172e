#pragma once

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Delay figures by outbound tag, written by the delay test and read by the node screens.
// Entries are added or overwritten, never removed, except by clear().
class NodeDelays : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by GlobalService")
    Q_PROPERTY(int revision READ revision NOTIFY changed)
public:
    using QObject::QObject;

    Q_INVOKABLE int value(const QString& tag, int fallback = 0) const { return m_values.value(tag, fallback); }
    Q_INVOKABLE bool contains(const QString& tag) const { return m_values.contains(tag); }
    void set(const QString& tag, int figure);
    void setAll(const QHash<QString, int>& figures); // one change notification for the batch
    void clear();
    int size() const { return int(m_values.size()); }
    // Bumps on every change, so QML bindings that read value() re-evaluate.
    int revision() const { return m_revision; }

Q_SIGNALS:
    void changed();

private:
    void bump();
    QHash<QString, int> m_values;
    int m_revision = 0;
};
