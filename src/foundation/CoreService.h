#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

// The core supervisor as the rest of the client sees it: it prepares the configuration,
// starts and stops the external core, and moves the shared connection status.
class CoreService : public QObject {
    Q_OBJECT
public:
    // The core's one selector group, whose member decides where traffic goes.
    static inline const QString kSelectorGroup = QStringLiteral("select");
    // The failure message of a start that ran out of time.
    static inline const QString kStartTimeout = QStringLiteral("VPN启动超时");

    using QObject::QObject;

    // Creates the desktop supervisor and starts its initialisation without waiting for it.
    // The supervisor lives in a higher layer: the composition root sets its factory at
    // start-up; without one there is no supervisor (nullptr).
    static CoreService* create(QObject* parent);
    static void setFactory(std::function<CoreService*(QObject* parent)> factory);

    // What the supervisor is doing to the core: a start or a stop under way (or waiting for its
    // turn behind another one), or nothing.
    enum class Operation { None, Start, Stop };
    virtual Operation operation() const { return Operation::None; }

    virtual QCoro::Task<bool> start() = 0;
    // Why the last start launched no core, in the words the user is to see; empty when it had
    // no reason of its own to give (the caller then shows its general failure text).
    virtual QString startRefusal() const { return {}; }
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> setSystemProxy() = 0;
    virtual QCoro::Task<> clearSystemProxy() = 0;
    virtual QCoro::Task<bool> selectOutbound(QString groupTag, QString outboundTag) = 0;

Q_SIGNALS:
    // The core's output, one batch per chunk as it arrives; nothing is kept for late listeners.
    void logLines(const QStringList& batch);
};
