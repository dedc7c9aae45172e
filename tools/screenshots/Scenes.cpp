/*
 * Assembles the full list of pictures: home and notice scenes made here, the lists of the other
 * scene files, and plain scenes for table rows still not shown. Scene::screen ties the list to
 * ScreenTable in both directions: an unknown name empties the list, and an unclaimed row gets a
 * generated scene. The scenes share one window and one set of services, so each leave step has to
 * undo what its enter step changed. tellBackend() lets steps prepare the backend's answers before
 * they open a page.
 */
#include "Scenes.h"

#include "AccountScenes.h"
#include "AgreementPage.h"
#include "AppNotificationController.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "ChangeProxyScenes.h"
#include "Dialogs.h"
#include "GlobalService.h"
#include "InfoScenes.h"
#include "Navigator.h"
#include "NotificationDialogs.h"
#include "ScreenTable.h"
#include "ServiceRegistry.h"
#include "SettingsScenes.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroNetworkReply>
#include <QCoroTimer>

#include <QSet>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
QCoro::Task<> nothing(AppWindow*) { co_return; }

// Sets the state without waiting; the pause render() makes before each picture gives the home page
// time to follow.
std::function<QCoro::Task<>(AppWindow*)> status(QString value) {
    return [value](AppWindow*) -> QCoro::Task<> {
        ServiceRegistry::find<GlobalService>()->setConnectionStatus(value);
        co_return;
    };
}

QCoro::Task<> backToStopped(AppWindow*) {
    ServiceRegistry::find<GlobalService>()->setConnectionStatus(ConnectionStatus::Stopped);
    co_return;
}

// Posts a notice the way the program does and waits for its entrance to finish.
std::function<QCoro::Task<>(AppWindow*)> notice(std::function<void(AppNotificationController*)> post) {
    return [post](AppWindow*) -> QCoro::Task<> {
        post(ServiceRegistry::find<AppNotificationController>());
        co_await QCoro::sleepFor(std::chrono::milliseconds(1200));
    };
}

QCoro::Task<> closeDialog(AppWindow*) {
    auto* dialogs = ServiceRegistry::find<Dialogs>();
    dialogs->close(dialogs->lastId());
    co_return;
}

// The agreement page hands the policy to the browser and closes itself: it shows nothing.
bool showsNothing(const QString& page) { return page == AgreementPage::kPageName; }

// A scene names its row without saying whether it is a page or a dialog, so both lists are
// searched.
bool inTable(const QString& screen) {
    const auto named = [&screen](const ScreenTable::Row& row) { return row.name == screen; };
    return std::any_of(ScreenTable::pages().begin(), ScreenTable::pages().end(), named) ||
           std::any_of(ScreenTable::dialogs().begin(), ScreenTable::dialogs().end(), named);
}

QCoro::Task<> settleIn() { co_await QCoro::sleepFor(std::chrono::milliseconds(800)); }

// `page` is the scene's name, the navigator's target and the table row at once, so the picture is
// named after the row.
Scene plainPage(const QString& page) {
    const auto enter = [page](AppWindow*) -> QCoro::Task<> {
        ServiceRegistry::find<Navigator>()->push(page);
        co_await settleIn();
    };
    const auto leave = [](AppWindow*) -> QCoro::Task<> {
        ServiceRegistry::find<Navigator>()->pop();
        co_await settleIn();
    };
    return {page, enter, leave, page};
}

Scene plainDialog(const QString& kind) {
    const auto enter = [kind](AppWindow*) -> QCoro::Task<> {
        ServiceRegistry::find<Dialogs>()->open(kind);
        co_await settleIn();
    };
    return {kind, enter, closeDialog, kind};
}
} // namespace

// Route and body are taken by value because a coroutine's reference parameters could dangle once
// it is suspended.
QCoro::Task<> tellBackend(QString route, QByteArray body) {
    // Static, so that one manager serves all calls and outlives the replies it creates.
    static QNetworkAccessManager network;
    QString origin = AppSettings::apiBase();
    // Cuts four characters without looking at them, so apiBase() must end in "/api" with no slash
    // after it: host:8080/api and "/__test/fault" give host:8080/__test/fault.
    origin.chop(QStringLiteral("/api").size());
    QNetworkRequest request(QUrl(origin + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The await resumes when the reply has finished, so a step that awaits this call pushes its
    // page only after the exchange is over. Qt leaves deleting the reply to the caller, hence the
    // unique_ptr.
    std::unique_ptr<QNetworkReply> reply(co_await network.post(request, body));
}

std::vector<Scene> allScenes() {
    std::vector<Scene> scenes{
        {QStringLiteral("home"), nothing, nothing},
        {QStringLiteral("home-starting"), status(ConnectionStatus::Starting), backToStopped},
        {QStringLiteral("home-started"), status(ConnectionStatus::Started), backToStopped},
        {QStringLiteral("home-stopping"), status(ConnectionStatus::Stopping), backToStopped},
        {QStringLiteral("dialog-welcome"), notice([](auto* n) { n->setShowWelcome(true); }), closeDialog, DialogKind::Welcome},
        {QStringLiteral("dialog-force-offline"),
         notice([](auto* n) { n->setForceOfflineMessage(QStringLiteral("您的账号已在其他设备登录，当前设备已下线。如非本人操作，请及时修改密码。")); }),
         closeDialog, DialogKind::ForceOffline},
        {QStringLiteral("dialog-maintenance"),
         notice([](auto* n) { n->setMaintenanceMessage(QStringLiteral("服务器正在升级维护，预计 30 分钟后恢复，给您带来不便敬请谅解。")); }),
         closeDialog, DialogKind::Maintenance},
        {QStringLiteral("dialog-new-version"), notice([](auto* n) { n->setShowNewVersion(true); }), closeDialog, DialogKind::NewVersion},
    };
    // Each returned list is a temporary that lives until its loop ends, so its scenes can be moved
    // out instead of copied.
    for (Scene& scene : changeProxyScenes()) scenes.push_back(std::move(scene));
    for (Scene& scene : accountScenes()) scenes.push_back(std::move(scene));
    for (Scene& scene : infoScenes()) scenes.push_back(std::move(scene));
    for (Scene& scene : settingsScenes()) scenes.push_back(std::move(scene));

    // Collected before plain scenes are added, so it holds only what the hand-made ones show.
    // Scenes sharing a screen collapse into one entry, and those without a screen add an empty
    // string, which the check below passes over.
    QSet<QString> shown;
    for (const Scene& scene : scenes) shown.insert(scene.screen);
    for (const QString& screen : std::as_const(shown)) {
        // Without this check a wrong name would go unnoticed, and the row it meant could get a
        // plain scene instead. The empty list makes render() write no picture and exit with 1.
        if (!screen.isEmpty() && !inTable(screen)) {
            std::fprintf(stderr, "a scene shows %s, which the screen table does not have\n", qPrintable(screen));
            return {};
        }
    }
    // A new table row gets a picture with no further work here, unless it needs special
    // preparation and so a scene of its own.
    for (const ScreenTable::Row& row : ScreenTable::pages())
        if (!shown.contains(row.name) && !showsNothing(row.name)) scenes.push_back(plainPage(row.name));
    for (const ScreenTable::Row& row : ScreenTable::dialogs())
        if (!shown.contains(row.name)) scenes.push_back(plainDialog(row.name));
    return scenes;
}
