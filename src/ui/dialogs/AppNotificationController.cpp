/*
 * Setters for the notice requests, all passing through one helper that stores a value and signals
 * it only if it differs from the current one.
 */
#include "AppNotificationController.h"

#include "ServiceRegistry.h"

AppNotificationController::AppNotificationController(QObject* parent) : QObject(parent) {}

namespace {
// The field is written before the signal goes out, so a slot reads the new value and may clear the
// request from inside the signal: that nested call sees a real change.
template <class T, class Signal>
void assign(AppNotificationController* self, T& field, const T& value, Signal changed) {
    if (field == value) return;
    field = value;
    Q_EMIT(self->*changed)();
}
} // namespace

void AppNotificationController::setShowWelcome(bool value) {
    assign(this, m_showWelcome, value, &AppNotificationController::showWelcomeChanged);
}
void AppNotificationController::setShowNewVersion(bool value) {
    assign(this, m_showNewVersion, value, &AppNotificationController::showNewVersionChanged);
}
void AppNotificationController::setForceOfflineMessage(const QString& value) {
    assign(this, m_forceOfflineMessage, value, &AppNotificationController::forceOfflineMessageChanged);
}
void AppNotificationController::setMaintenanceMessage(const QString& value) {
    assign(this, m_maintenanceMessage, value, &AppNotificationController::maintenanceMessageChanged);
}
