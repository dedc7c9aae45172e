/*
 * Opens the home page's notices through the Dialogs service and carries out what their buttons do.
 * The welcome notice only asks its view to go away through dismissRequested, while the new-version
 * notice closes its dialog by id.
 */
#include "NotificationDialogs.h"

#include "AppSettings.h"
#include "Dialogs.h"
#include "Logger.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"

#include <QPointer>
#include <QUrl>

#include <utility>

int showMaintenanceDialog(const QString& message) {
    return ServiceRegistry::find<Dialogs>()->open(DialogKind::Maintenance, {{QStringLiteral("message"), message}});
}

int showHasNewVersion() { return ServiceRegistry::find<Dialogs>()->open(DialogKind::NewVersion); }

int WelcomeNotificationDialog::show() { return ServiceRegistry::find<Dialogs>()->open(DialogKind::Welcome); }

void WelcomeNotificationDialog::handlerStart() {
    // exchange() returns the old value, so the first call passes and later ones stop here.
    if (std::exchange(m_closing, true)) return;
    SpUtil::setDataNow(QStringLiteral("welcome_dialog_shown"), true);
    Q_EMIT dismissRequested();
}

void WelcomeNotificationDialog::handlerDownload() {
    // m_opening blocks a second press while the browser request runs, and is reset afterwards so a
    // failed request can be tried again.
    if (m_closing || m_opening) return;
    goToDownload();
}

QCoro::Task<> WelcomeNotificationDialog::goToDownload() {
    QPointer self(this);
    m_opening = true;
    bool answered = true;
    try {
        // A browser that refuses without raising still counts as answered.
        co_await Dialogs::openExternalUrlOrLog(QUrl(AppSettings::downloadUrl()), QStringLiteral("welcome"));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("无法打开下载链接: ") + Log::describe(e));
        answered = false;
    }
    // The view may have destroyed this object during the wait, so members are touched only behind
    // this check.
    if (self) {
        m_opening = false;
        if (answered) handlerStart();
    }
}

int ForceOfflineNotificationDialog::show(const QString& message) {
    return ServiceRegistry::find<Dialogs>()->open(DialogKind::ForceOffline, {{QStringLiteral("message"), message}});
}

void HasNewVersionDialog::handlerCancel() {
    if (std::exchange(m_closing, true)) return;
    ServiceRegistry::find<Dialogs>()->close(m_dialogId, 0);
}

void HasNewVersionDialog::handlerUpdate() {
    if (std::exchange(m_closing, true)) return;
    // Closed first, without waiting for the browser. The request below is static and uses no
    // member, so it does not depend on this object staying alive.
    ServiceRegistry::find<Dialogs>()->close(m_dialogId, 1);
    Dialogs::openExternalUrlOrLog(QUrl(AppSettings::downloadUrl()), QStringLiteral("new version"));
}
