/*
 * Turns the connection status into an open or closed traffic stream and passes its readings to the
 * two speed properties. Each opening takes a new generation number; the awaited open, the data
 * callback and the reopen timer compare theirs with the current one and give up on a mismatch.
 */
#include "AppStatsController.h"

#include "ClashApiService.h"
#include "GlobalService.h"
#include "ServiceRegistry.h"
#include "Timing.h"

#include <QTimer>

AppStatsController::AppStatsController(QObject* parent) : QObject(parent) {}

AppStatsController::~AppStatsController() = default;

void AppStatsController::start(GlobalService* globalService) {
    if (m_statusSubscription) disconnect(m_statusSubscription);
    m_global = globalService;
    if (!globalService) return;
    m_statusSubscription = connect(globalService, &GlobalService::connectionStatusChanged, this, &AppStatsController::onStatusChanged);
    // The signal reports changes only, so a connection that is already up is picked up here.
    if (started()) _listenStats();
}

bool AppStatsController::isStreaming() const { return m_trafficSubscription && m_trafficSubscription->isActive(); }

bool AppStatsController::started() const { return m_global && m_global->connectionStatus() == ConnectionStatus::Started; }

void AppStatsController::onStatusChanged() {
    if (!m_global) return;
    const QString status = m_global->connectionStatus();
    if (status == ConnectionStatus::Started) {
        _listenStats();
    } else if (status == ConnectionStatus::Stopped) {
        // An opening of generation 3 that is still waiting then finds 4 and drops its stream;
        // resetting the pointer alone would miss it, as it is not stored yet.
        ++m_generation;
        m_trafficSubscription.reset();
        _reset();
    }
    // "Starting" and "Stopping" leave the last speeds on screen.
}

QCoro::Task<> AppStatsController::_listenStats() {
    const quint64 generation = ++m_generation;
    m_trafficSubscription.reset();
    if (!started()) co_return;

    QPointer<AppStatsController> self(this);
    auto onData = [self, generation](const QString& up, const QString& down) {
        if (self && self->m_generation == generation) self->setSpeeds(up, down);
    };
    auto onEnd = [self, generation] {
        if (self) self->reopenLater(generation);
    };
    auto subscription = co_await ClashApiService::fetchTrafficStream(onData, onEnd, [onEnd](const QString&) { onEnd(); });
    // self is tested first since the controller may be gone after the wait. Returning destroys the
    // local subscription, which ends its request.
    if (!self || m_generation != generation || !started()) co_return; // replaced or stopped meanwhile
    m_trafficSubscription = std::move(subscription);
    // A failed open calls neither callback, so the retry has to be scheduled here.
    if (!m_trafficSubscription) reopenLater(generation);
}

void AppStatsController::reopenLater(quint64 generation) {
    if (generation != m_generation || !started()) return;
    QTimer::singleShot(Timing::scaled(Timing::kTrafficReopen), this, [this, generation] {
        if (generation == m_generation && started()) _listenStats();
    });
}

void AppStatsController::_reset() { setSpeeds(kRestingText, kRestingText); }

// Compares each text on its own, so a report that changes just one emits one signal.
void AppStatsController::setSpeeds(const QString& up, const QString& down) {
    if (up != m_upSpeed) {
        m_upSpeed = up;
        Q_EMIT upSpeedChanged();
    }
    if (down != m_downSpeed) {
        m_downSpeed = down;
        Q_EMIT downSpeedChanged();
    }
}
