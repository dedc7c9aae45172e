#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Whether the account menu is open. The home page puts the sheet over itself while it is, so
// pages opened from the menu cover it and it is still there when they close.
class MineModalDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
public:
    static MineModalDialog* instance();
    static MineModalDialog* create(QQmlEngine*, QJSEngine*);

    static void show();
    // Called by the sheet once its exit has played (a tap outside, or an entry that leaves).
    Q_INVOKABLE void close();
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void openChanged();
    // Asks the open sheet to play its exit and then close.
    void dismissRequested();

private:
    explicit MineModalDialog(QObject* parent) : QObject(parent) {}
    bool m_open = false;
};
