/*
 * Pairs each account picture with a coroutine that brings it up and one that takes it away again.
 * Steps that need arguments come from functions returning a lambda that holds copies of them; the
 * others are plain coroutines used directly. Openers push a page or raise a dialog and pause for
 * its entrance. The device scenes first post test data through tellBackend(), so that it is in
 * place before the page is pushed. Closers work in reverse: a dialog goes before the page under
 * it.
 */
#include "AccountScenes.h"

#include "AppWindow.h"
#include "BindPage.h"
#include "ConsentDialog.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "Json.h"
#include "LoginPage.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "Prompt.h"
#include "QuickItems.h"
#include "ServiceRegistry.h"
#include "UserController.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <QCoroTimer>

#include <utility>

namespace {

using Step = std::function<QCoro::Task<>(AppWindow*)>;

QCoro::Task<> pause(int ms) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

// Closes whichever dialog lastId() names, so no other dialog may be opened between a scene's enter
// step and this one.
QCoro::Task<> closeDialog(AppWindow*) {
    ServiceRegistry::find<Dialogs>()->close(ServiceRegistry::find<Dialogs>()->lastId());
    co_return;
}

QCoro::Task<> closePage(AppWindow*) {
    ServiceRegistry::find<Navigator>()->pop();
    co_return;
}

// The scene list pairs mode "0" with signing in, "1" with registering and "2" with resetting. The
// lambda is a coroutine that reads its captures from the closure after each wait, so the Scene
// holding it must outlive the run.
Step openLogin(QString mode, bool ask) {
    return [mode, ask](AppWindow* window) -> QCoro::Task<> {
        ServiceRegistry::find<Navigator>()->push(LoginPage::kPageName);
        co_await pause(1700); // the page's entrance takes 1.5 s
        QQuickItem* view = QuickItems::find(window->window()->contentItem(), QStringLiteral("loginPage"));
        auto* page = view ? view->findChild<LoginPage*>() : nullptr;
        // With no page object the form stays untouched, but the page is still pushed and the
        // closing step pops it as usual.
        if (!page) co_return;
        page->setMode(mode);
        page->form()->setEmail(QStringLiteral("reader@example.com"));
        page->form()->setPassword(QStringLiteral("password"));
        // Modes "1" and "2" get the same password twice so that both entries agree; mode "0"
        // leaves the confirmation alone.
        if (mode != QLatin1String("0")) page->form()->setConfirmation(QStringLiteral("password"));
        if (ask) page->form()->handlerMainButton(); // unticked: the agreement prompt
    };
}

// `ask` must match the flag given to openLogin(): true means a prompt lies over the page and has
// to be closed first.
Step afterLogin(bool ask) {
    return [ask](AppWindow* window) -> QCoro::Task<> {
        if (ask) co_await closeDialog(window);
        co_await closePage(window);
    };
}

Step openPage(QString name, int settleMs) {
    return [name, settleMs](AppWindow*) -> QCoro::Task<> {
        ServiceRegistry::find<Navigator>()->push(name);
        co_await pause(settleMs);
    };
}

QCoro::Task<> addOtherDevices();

QCoro::Task<> openDevices(AppWindow*) {
    static bool added = false; // once for both themes
    // exchange() sets the flag before the wait and returns its old value: the first run gets false
    // and posts the devices, the second theme's run gets true and goes straight to the page.
    if (!std::exchange(added, true)) co_await addOtherDevices();
    ServiceRegistry::find<Navigator>()->push(DevicePage::kPageName);
    co_await pause(600);
}

QCoro::Task<> addOtherDevices() {
    // Built before the wait: this compiler cannot keep a braced list across one.
    const Json body{{"token", toStd(ServiceRegistry::find<UserController>()->authorization())},
                    {"devices", {{{"platform", "Android"}, {"device_id", "phone-1"}}, {{"platform", "macOS"}, {"device_id", "mac-1"}}}}};
    co_await tellBackend(QStringLiteral("/__test/add_devices"), QByteArray::fromStdString(body.dump()));
}

// The canned answer carries an empty `data` array. It is posted ahead of the push, and again on
// each run, since its count is 1.
QCoro::Task<> openEmptyDevices(AppWindow*) {
    const QByteArray fault = R"({"path": "/api/v1/auth/device_list", "count": 1, "json": {"code": 0, "message": "success", "data": []}})";
    co_await tellBackend(QStringLiteral("/__test/fault"), fault);
    ServiceRegistry::find<Navigator>()->push(DevicePage::kPageName);
    co_await pause(600);
}

QCoro::Task<> openMenu(AppWindow*) {
    MineModalDialog::show();
    co_await pause(1000);
}

QCoro::Task<> closeMenu(AppWindow*) {
    ServiceRegistry::find<MineModalDialog>()->close();
    co_return;
}

QCoro::Task<> askSignOut(AppWindow*) {
    handlerExitLogin(); // answered by the scene's end
    co_await pause(400);
}

QCoro::Task<> askConsent(AppWindow*) {
    ConsentDialog::showAndroidConsentDialog(); // closed unanswered by the scene's end
    co_await pause(500);
}

} // namespace

// account-menu leaves `screen` empty, so allScenes() does not look it up in the screen table.
// login-agree-prompt is filed under the login page; the prompt's own row is covered by
// sign-out-prompt.
std::vector<Scene> accountScenes() {
    return {
        {QStringLiteral("consent"), askConsent, closeDialog, ConsentDialog::kKind},
        {QStringLiteral("login-signin"), openLogin(QStringLiteral("0"), false), afterLogin(false), LoginPage::kPageName},
        {QStringLiteral("login-register"), openLogin(QStringLiteral("1"), false), afterLogin(false), LoginPage::kPageName},
        {QStringLiteral("login-reset"), openLogin(QStringLiteral("2"), false), afterLogin(false), LoginPage::kPageName},
        {QStringLiteral("login-agree-prompt"), openLogin(QStringLiteral("0"), true), afterLogin(true), LoginPage::kPageName},
        {QStringLiteral("bind"), openPage(BindPage::kPageName, 1700), closePage, BindPage::kPageName},
        {QStringLiteral("account-menu"), openMenu, closeMenu},
        {QStringLiteral("sign-out-prompt"), askSignOut, closeDialog, DialogKind::Prompt},
        {QStringLiteral("devices"), openDevices, closePage, DevicePage::kPageName},
        {QStringLiteral("devices-empty"), openEmptyDevices, closePage, DevicePage::kPageName},
    };
}
