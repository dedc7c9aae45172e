#pragma once

#include <QObject>
#include <QStringList>

#include <QCoroTask>

// The core supervisor as the rest of the client sees it: it prepares the configuration,
// starts and stops the external core, and moves the shared connection status.
class CoreService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Creates the desktop supervisor and starts its initialisation without waiting for it.
    static CoreService* create(QObject* parent);

    // What the supervisor is doing to the core: a start or a stop under way (or waiting for its
    // turn behind another one), or nothing.
    enum class Operation { None, Start, Stop };
    virtual Operation operation() const { return Operation::None; }

    virtual QCoro::Task<bool> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> setSystemProxy() = 0;
    virtual QCoro::Task<> clearSystemProxy() = 0;
    virtual QCoro::Task<bool> selectOutbound(QString groupTag, QString outboundTag) = 0;

Q_SIGNALS:
    // The core's output, one batch per chunk as it arrives; nothing is kept for late listeners.
    void logLines(const QStringList& batch);
};
