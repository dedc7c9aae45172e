#pragma once

#include "QmlSingleton.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

// Whether the account menu is open. The home page puts the sheet over itself while it is, so
// pages opened from the menu cover it and it is still there when they close.
class MineModalDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
public:
    static constexpr bool kCreatedOnFirstUse = true;
    explicit MineModalDialog(QObject* parent) : QObject(parent) {}
    static MineModalDialog* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<MineModalDialog>(); }

    static void show();
    // Called by the sheet once its exit has played (a tap outside, or an entry that leaves).
    Q_INVOKABLE void close();
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void openChanged();
    // Asks the open sheet to play its exit and then close.
    void dismissRequested();

private:
    bool m_open = false;
};
