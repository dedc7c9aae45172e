#pragma once

#include "CoreService.h"
#include "GlobalService.h"
#include "ServiceRegistry.h"

#include <QStringList>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <stdexcept>

// A core supervisor whose every answer and every delay the test decides: the failures a real
// core cannot be made to produce on demand (a start that never ends, a start that raises, a stop
// whose status never lands). Like the real one it moves the shared status of the registered
// GlobalService, and it counts how many of its operations overlap.
class ScriptedCore : public CoreService {
public:
    // The script; reset() puts every field back to a core that answers at once and succeeds.
    int startMs = 0;
    int stopMs = 0;
    bool startResult = true;
    bool startConnects = true; // false: start() reports success but the status never reaches "Started"
    bool startThrows = false;
    QString raiseText;         // what a raising start says
    bool stopLands = true;     // false: neither stop() nor clearSystemProxy() moves the status
    enum class Select { Confirms, Refuses, Throws } select = Select::Confirms;

    void reset() {
        startMs = stopMs = 0;
        startResult = startConnects = stopLands = true;
        startThrows = false;
        raiseText = QStringLiteral("the configuration could not be written");
        select = Select::Confirms;
    }
    explicit ScriptedCore(QObject* parent = nullptr) : CoreService(parent) { reset(); }

    int inFlight = 0;
    int mostInFlight = 0;
    int starts = 0;
    QStringList selected;

    QCoro::Task<bool> start() override {
        Busy busy(this);
        ++starts;
        co_await QCoro::sleepFor(std::chrono::milliseconds(startMs));
        if (startThrows) throw std::runtime_error(raiseText.toStdString());
        if (startResult && startConnects) co_await setSystemProxy();
        co_return startResult;
    }
    QCoro::Task<> stop() override {
        Busy busy(this);
        co_await QCoro::sleepFor(std::chrono::milliseconds(stopMs));
        co_await clearSystemProxy();
    }
    QCoro::Task<> setSystemProxy() override {
        global()->setProxyEnabled(true, true);
        global()->setConnectionStatus(ConnectionStatus::Started, true);
        co_return;
    }
    QCoro::Task<> clearSystemProxy() override {
        if (!stopLands) co_return;
        global()->setProxyEnabled(false, true);
        global()->setConnectionStatus(ConnectionStatus::Stopped, true);
    }
    QCoro::Task<bool> selectOutbound(QString, QString tag) override {
        if (select == Select::Throws) throw std::runtime_error("control API unreachable");
        if (select == Select::Refuses) co_return false;
        selected << tag;
        co_return true;
    }

private:
    struct Busy {
        ScriptedCore* core;
        explicit Busy(ScriptedCore* c) : core(c) { core->mostInFlight = std::max(core->mostInFlight, ++core->inFlight); }
        ~Busy() { --core->inFlight; }
    };
    static GlobalService* global() { return ServiceRegistry::find<GlobalService>(); }
};
