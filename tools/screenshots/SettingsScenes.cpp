/*
 * Drives the settings page, the log page and the home page through page methods, named QML items
 * and key events. find() and viewState() turn object names into items and C++ page objects; where
 * a step gets null, it skips the action that needed it. Whatever opens over the settings page
 * starts with openSettings() and is closed before the page is popped. The keyboard scenes also
 * change the A11y service, which outlives any page and is therefore reset on leaving.
 */
#include "SettingsScenes.h"

#include "A11y.h"
#include "AppWindow.h"
#include "Dialogs.h"
#include "FunctionSettingPage.h"
#include "LogPage.h"
#include "Navigator.h"
#include "QuickItems.h"
#include "RegionModal.h"
#include "ServiceRegistry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoroTimer>

namespace {

using Step = std::function<QCoro::Task<>(AppWindow*)>;

QCoro::Task<> pause(int ms) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

QQuickItem* find(AppWindow* window, const QString& name) { return QuickItems::find(window->window()->contentItem(), name); }

// Reaches the C++ object inside a QML view: findChild() searches all descendants of the named item
// and matches by type. Null means that either the view or the object was not found.
template <class T>
T* viewState(AppWindow* window, const QString& view) {
    QQuickItem* item = find(window, view);
    return item ? item->findChild<T*>() : nullptr;
}

QCoro::Task<> openSettings(AppWindow*) {
    ServiceRegistry::find<Navigator>()->push(FunctionSettingPage::kPageName);
    co_await pause(700);
}

QCoro::Task<> closePage(AppWindow*) {
    ServiceRegistry::find<Navigator>()->pop();
    co_return;
}

QCoro::Task<> openThemeMenu(AppWindow* window) {
    co_await openSettings(window);
    // The popup lives in the window's overlay, not under the page.
    if (QQuickItem* button = find(window, QStringLiteral("themeButton"))) {
        // The menu is reached through the button's QObject children, because the visual tree that
        // find() walks does not hold it there. "open" is invoked by name, so it is resolved at run
        // time.
        if (QObject* menu = button->findChild<QObject*>(QStringLiteral("themeMenu"))) QMetaObject::invokeMethod(menu, "open");
    }
    co_await pause(400);
}

// The menu is a child object of a button on the page, so it is closed and given 300 ms to
// disappear before the page is popped.
QCoro::Task<> closeThemeMenu(AppWindow* window) {
    if (QQuickItem* button = find(window, QStringLiteral("themeButton"))) {
        if (QObject* menu = button->findChild<QObject*>(QStringLiteral("themeMenu"))) QMetaObject::invokeMethod(menu, "close");
    }
    co_await pause(300);
    co_await closePage(window);
}

QCoro::Task<> openRegionPicker(AppWindow* window) {
    co_await openSettings(window);
    // The page's own handler raises the picker, so the page has to exist first. The longer wait
    // that follows covers the picker's entrance.
    if (auto* page = viewState<FunctionSettingPage>(window, QStringLiteral("settingPage"))) page->handlerChooseRegion();
    co_await pause(900);
}

// The picker is closed first, while the page that raised it is still there.
QCoro::Task<> closeRegionPicker(AppWindow* window) {
    ServiceRegistry::find<Dialogs>()->close(ServiceRegistry::find<Dialogs>()->lastId());
    co_await closePage(window);
}

// With `copied` the copy handler runs last and no wait follows it here, so the notice appears
// during the pause render() makes before the picture.
Step openLogs(bool copied) {
    return [copied](AppWindow* window) -> QCoro::Task<> {
        ServiceRegistry::find<Navigator>()->push(LogPage::kPageName);
        co_await pause(500);
        auto* page = viewState<LogPage>(window, QStringLiteral("logPage"));
        if (!page) co_return;
        // What the core prints while it starts and carries a little traffic.
        QStringList batch;
        const QStringList lines{
            QStringLiteral("INFO[0000] outbound/selector[select]: selected ALL-auto"),
            QStringLiteral("INFO[0000] inbound/mixed[mixed-in]: tcp server started at 127.0.0.1:17890"),
            QStringLiteral("INFO[0000] clash-api: restful api listening at 127.0.0.1:33564"),
            QStringLiteral("INFO[0000] core started (0.21s)"),
            QStringLiteral("INFO[0003] [3518204562 0ms] inbound/mixed[mixed-in]: inbound connection from 127.0.0.1:50614"),
            QStringLiteral("INFO[0003] [3518204562 0ms] inbound/mixed[mixed-in]: inbound connection to www.example.com:443"),
            QStringLiteral("INFO[0003] [3518204562 12ms] outbound/selector[select]: outbound connection to www.example.com:443"),
            QStringLiteral("WARN[0009] [1207730341 5.01s] inbound/mixed[mixed-in]: connection 1207730341: i/o timeout"),
            QStringLiteral("INFO[0012] [2841019982 0ms] inbound/mixed[mixed-in]: inbound connection to api.example.org:443"),
        };
        // Three rounds of nine lines give 27 entries, which go to the page in a single append.
        for (int round = 0; round < 3; ++round)
            for (const QString& line : lines) batch << line; // as the core's relay hands them over: without the line end
        page->append(batch);
        co_await pause(400);
        if (copied) page->handlerCopy();
    };
}

// Tab pressed, as a person would, until the named control has the focus: its focus ring shows.
Step tabTo(QString name, bool settings) {
    return [name, settings](AppWindow* window) -> QCoro::Task<> {
        if (settings) {
            QCoro::Task<> opening = openSettings(window);
            co_await std::move(opening);
        }
        // Focus is checked before each press, so a control that already has it costs no Tab and
        // pressing stops on arrival. The limit of 30 ends the loop when the name never comes up;
        // the picture then shows the focus wherever it landed.
        for (int i = 0; i < 30; ++i) {
            QQuickItem* focused = window->window()->activeFocusItem();
            // activeFocusItem() is null while nothing in the window has the focus, which counts as
            // not there yet.
            if (focused && focused->objectName() == name) break;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            // sendEvent() delivers before it returns, so the events can live on the stack and the
            // next round already sees the focus this press moved.
            QCoreApplication::sendEvent(window->window(), &press);
            QCoreApplication::sendEvent(window->window(), &release);
        }
        QCoro::Task<> settling = pause(300);
        co_await std::move(settling);
    };
}

// `settings` must equal the flag given to tabTo(): true pops the page that step pushed, while
// false leaves the navigator alone because nothing was pushed.
Step leaveKeyboard(bool settings) {
    return [settings](AppWindow* window) -> QCoro::Task<> {
        // Turned off on the home page too, so that the keyboard state does not carry over into the
        // scenes that follow.
        ServiceRegistry::find<A11y>()->setKeyboardActive(false);
        if (settings) {
            QCoro::Task<> closing = closePage(window);
            co_await std::move(closing);
        }
    };
}

} // namespace

// home-keyboard-focus names no screen because it shows the home page, as the plain home scenes do.
// The others name the table row they cover, and several may share one.
std::vector<Scene> settingsScenes() {
    return {
        {QStringLiteral("settings"), openSettings, closePage, FunctionSettingPage::kPageName},
        {QStringLiteral("settings-theme-menu"), openThemeMenu, closeThemeMenu, FunctionSettingPage::kPageName},
        {QStringLiteral("settings-keyboard-focus"), tabTo(QStringLiteral("regionButtonPress"), true), leaveKeyboard(true),
         FunctionSettingPage::kPageName},
        {QStringLiteral("home-keyboard-focus"), tabTo(QStringLiteral("connectButton"), false), leaveKeyboard(false)},
        {QStringLiteral("region-picker"), openRegionPicker, closeRegionPicker, RegionModal::kKind},
        {QStringLiteral("logs"), openLogs(false), closePage, LogPage::kPageName},
        {QStringLiteral("logs-copied"), openLogs(true), closePage, LogPage::kPageName},
    };
}
