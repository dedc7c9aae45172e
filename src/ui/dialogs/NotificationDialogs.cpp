#include "NotificationDialogs.h"

#include "AppSettings.h"
#include "Dialogs.h"
#include "Logger.h"
#include "SpUtil.h"

#include <QUrl>

#include <utility>

namespace {
void registerViews() {
    const QString base = QStringLiteral("qrc:/Quillnet/ui/dialogs/");
    for (const QString& kind : {DialogKind::Welcome, DialogKind::ForceOffline, DialogKind::Maintenance, DialogKind::NewVersion})
        Dialogs::registerDialog(kind, QUrl(base + kind + QStringLiteral("View.qml")));
}
Q_CONSTRUCTOR_FUNCTION(registerViews)
} // namespace

int showMaintenanceDialog(const QString& message) {
    return Dialogs::instance()->open(DialogKind::Maintenance, {{QStringLiteral("message"), message}});
}

int showHasNewVersion() { return Dialogs::instance()->open(DialogKind::NewVersion); }

int WelcomeNotificationDialog::show() { return Dialogs::instance()->open(DialogKind::Welcome); }

void WelcomeNotificationDialog::_closeDialog() {
    if (std::exchange(m_closing, true)) return;
    SpUtil::setDataNow(QStringLiteral("welcome_dialog_shown"), true);
    Q_EMIT dismissRequested();
}

void WelcomeNotificationDialog::_goToDownload() {
    if (m_closing) return;
    try {
        // A browser that refuses without raising still counts as answered.
        Dialogs::openExternalUrl(QUrl(AppSettings::downloadUrl()));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("无法打开下载链接: ") + QString::fromUtf8(e.what()));
        return;
    }
    _closeDialog();
}

int ForceOfflineNotificationDialog::show(const QString& message) {
    return Dialogs::instance()->open(DialogKind::ForceOffline, {{QStringLiteral("message"), message}});
}

void HasNewVersionDialog::handlerCancel() {
    if (std::exchange(m_closing, true)) return;
    Dialogs::instance()->close(m_dialogId, 0);
}

void HasNewVersionDialog::handlerUpdate() {
    if (std::exchange(m_closing, true)) return;
    Dialogs::instance()->close(m_dialogId, 1);
    if (!Dialogs::openExternalUrl(QUrl(AppSettings::downloadUrl())))
        Log::warning(QStringLiteral("new version: the browser did not open ") + AppSettings::downloadUrl());
}
