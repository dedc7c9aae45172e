/*
 * Opens the help page or the about page, scrolls the help page or raises a tip over it where
 * asked, and closes everything again. The help scenes all run through openHelp(), which prepares
 * the backend's configuration answer, pushes the page and waits for it. help() and tip() bind
 * arguments to that routine to make steps of it, and tip() then calls one HelperPage method. Both
 * ways of leaving end in closePage().
 */
#include "InfoScenes.h"

#include "AboutPage.h"
#include "AppWindow.h"
#include "Dialogs.h"
#include "HelperPage.h"
#include "Navigator.h"
#include "QuickItems.h"
#include "ServiceRegistry.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <QCoroTimer>

namespace {

using Step = std::function<QCoro::Task<>(AppWindow*)>;

QCoro::Task<> pause(int ms) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

QQuickItem* find(AppWindow* window, const QString& name) { return QuickItems::find(window->window()->contentItem(), name); }

// The help centre with the server allowing its download cards; `scrolled` shows its end.
QCoro::Task<> openHelp(AppWindow* window, bool scrolled) {
    // Posted before the push so that the answer is ready when the configuration is asked for, and
    // posted anew at each opening because its count is 1.
    co_await tellBackend(QStringLiteral("/__test/fault"),
                         R"({"path": "/api/v2/config", "count": 1, "json": {"code": 0, "data": [{"name": "show_client_version_windows", "val": "99.0.0"}]}})");
    ServiceRegistry::find<Navigator>()->push(HelperPage::kPageName);
    co_await pause(800);
    QQuickItem* scroll = find(window, QStringLiteral("helperScroll"));
    // Done after the pause because the end can only be worked out once the content has its height:
    // 1500 of content in a view 600 high gives a contentY of 900. If the item is not found, the
    // page stays at its top.
    if (scrolled && scroll)
        scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
    co_await pause(200);
}

Step help(bool scrolled) {
    return [scrolled](AppWindow* window) -> QCoro::Task<> { co_await openHelp(window, scrolled); };
}

// Taking a pointer to member lets the three tips share one step. The method needs a live page
// object, so the page is opened first and then looked up by name.
Step tip(void (HelperPage::*show)()) {
    return [show](AppWindow* window) -> QCoro::Task<> {
        co_await openHelp(window, false);
        QQuickItem* view = find(window, QStringLiteral("helperPage"));
        if (auto* page = view ? view->findChild<HelperPage*>() : nullptr) (page->*show)();
        co_await pause(500);
    };
}

QCoro::Task<> closePage(AppWindow*) {
    ServiceRegistry::find<Navigator>()->pop();
    co_await pause(400);
}

// The tip lies over the help page, so it is closed before the page is popped.
QCoro::Task<> closeTip(AppWindow* window) {
    ServiceRegistry::find<Dialogs>()->close(ServiceRegistry::find<Dialogs>()->lastId());
    co_await closePage(window);
}

QCoro::Task<> openAbout(AppWindow*) {
    ServiceRegistry::find<Navigator>()->push(AboutPage::kPageName);
    co_await pause(800);
}

} // namespace

// The three tips name the same dialog kind; one of them is enough to keep allScenes() from adding
// a plain scene for it.
std::vector<Scene> infoScenes() {
    return {
        {QStringLiteral("help"), help(false), closePage, HelperPage::kPageName},
        {QStringLiteral("help-end"), help(true), closePage, HelperPage::kPageName},
        {QStringLiteral("help-tip-connection"), tip(&HelperPage::showConnectionHelp), closeTip, DialogKind::HelpTip},
        {QStringLiteral("help-tip-speed"), tip(&HelperPage::showSpeedHelp), closeTip, DialogKind::HelpTip},
        {QStringLiteral("help-tip-account"), tip(&HelperPage::showAccountHelp), closeTip, DialogKind::HelpTip},
        {QStringLiteral("about"), openAbout, closePage, AboutPage::kPageName},
    };
}
