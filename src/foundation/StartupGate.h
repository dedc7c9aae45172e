#pragma once

#include "QmlSingleton.h"
#include "SignalLatch.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

class QQmlEngine;
class QJSEngine;

// Whether the work a session needs has ended: the device sign-in, the core supervisor's set-up
// and the check for a desktop proxy setting left behind by a run that died. The home page is
// drawn before that work ends; until then a connect press waits for it and the buttons that
// open the account and the nodes take no input. Whatever start-up's outcome, the gate opens
// once and stays open. Parts used without the start-up sequence (tests, tools) find it open.
class StartupGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
public:
    static constexpr bool kCreatedOnFirstUse = true;
    explicit StartupGate(QObject* parent) : QObject(parent) {}
    static StartupGate* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<StartupGate>(); }

    bool isOpen() const { return m_open; }

    // Start-up begins the work; open() when it has ended.
    void close();
    void open();

    // Runs `then` at once when open, else once it opens, unless `context` is gone by then.
    void whenOpen(QObject* context, std::function<void()> then);
    QCoro::Task<> opened();

Q_SIGNALS:
    void openChanged();

private:
    bool m_open = true;
    SignalLatch m_opened;
};
