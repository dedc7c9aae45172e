#include "A11y.h"
#include "CacheUtils.h"
#include "ChangeProxyPage.h"
#include "ConsentDialog.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "FunctionSettingPage.h"
#include "HelperPage.h"
#include "LoginPage.h"
#include "MineModalDialog.h"
#include "MineModalWidget.h"
#include "Navigator.h"
#include "NotificationDialogs.h"
#include "Overlay.h"
#include "Prompt.h"
#include "ProxyNodeController.h"
#include "RegionModal.h"
#include "RootViewFixture.h"
#include "ScreenTable.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QSignalSpy>
#include <private/qabstractanimation_p.h>
#include <private/qguiapplication_p.h>
#include <private/qmetaobject_p.h>
#include <private/qobject_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using TestSupport::waitUntil;

namespace {

bool signalConnected(QObject* object, const char* signature) {
    const int index = object->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signature));
    if (index < 0) return false;
    const QMetaMethod method = object->metaObject()->method(index);
    return QObjectPrivate::get(object)->isSignalConnected(uint(QMetaObjectPrivate::signalIndex(method)));
}

// Whether a person could click the item now: shown, taking input, not faded out.
bool live(const QQuickItem* item) {
    for (const QQuickItem* at = item; at; at = at->parentItem())
        if (!at->isVisible() || !at->isEnabled() || at->opacity() == 0.0) return false;
    return true;
}

// Every item under `root` that takes a click: mouse areas that act on one (except the pointer's
// shortcuts that duplicate a control: a tap outside a sheet), the toolkit's buttons and menu
// entries, and text fields.
QList<QQuickItem*> clickables(QQuickItem* root) {
    QList<QQuickItem*> found;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!live(item)) return;
        const bool mouse = item->inherits("QQuickMouseArea") && signalConnected(item, "clicked(QQuickMouseEvent*)")
                           && !item->property("duplicatesControl").toBool();
        const bool control = item->inherits("QQuickAbstractButton");
        const bool field = item->inherits("QQuickTextInput") && !item->property("readOnly").toBool();
        if (mouse || control || field) found << item;
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root);
    return found;
}

QString describe(QQuickItem* item) {
    QString name = item->objectName();
    for (QQuickItem* at = item->parentItem(); name.isEmpty() && at; at = at->parentItem()) name = at->objectName();
    return QStringLiteral("%1 (%2 in %3)").arg(QString::fromLatin1(item->metaObject()->className()),
                                                item->property("name").toString(), name);
}

// The accessibility tree reaches the item: every accessible ancestor up to the window lists
// the one below it among its children.
bool inTree(QAccessibleInterface* iface) {
    for (QAccessibleInterface* at = iface; at;) {
        QAccessibleInterface* parent = at->parent();
        if (!parent) return false;
        if (parent->indexOfChild(at) < 0) return false;
        if (parent->role() == QAccessible::Window) return true;
        at = parent;
    }
    return false;
}

// Every page, sheet and dialog of the real root view, walked by keyboard and through the
// accessibility interfaces, against the stand-in backend.
class Accessibility : public AllScreensFixture {
protected:

    QQuickWindow* win() { return window.window(); }
    QQuickItem* focused() { return win()->activeFocusItem(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(win(), k, modifiers); }
    Navigator* navigator() { return ServiceRegistry::find<Navigator>(); }

    void openPage(const QString& page) {
        navigator()->push(page);
        ASSERT_TRUE(waitUntil([&] { return navigator()->pages().contains(page); })) << page.toStdString();
        ASSERT_TRUE(stackSettled());
    }
    bool dialogSettled(const QString& name) {
        return waitUntil([&] {
            QQuickItem* dialog = item(name);
            QQuickItem* card = dialog ? dialog->property("card").value<QQuickItem*>() : nullptr;
            return dialog && (!card || (card->scale() == 1.0 && card->opacity() == 1.0));
        });
    }

    // The Tab chain from the focused item round to it again.
    QList<QQuickItem*> tabCycle(Qt::KeyboardModifiers modifiers = {}) {
        QList<QQuickItem*> cycle;
        QQuickItem* first = focused();
        if (!first) return cycle;
        cycle << first;
        for (int i = 0; i < 200; ++i) {
            key(Qt::Key_Tab, modifiers);
            if (focused() == first || !focused()) break;
            cycle << focused();
        }
        return cycle;
    }

    // Everything a screen offers, checked at once: each clickable item has a role, a name and
    // the action that presses it and sits in the accessibility tree; Tab reaches each, stays
    // inside the screen, goes in reading order, and Shift+Tab goes the same way back.
    void walk(QQuickItem* screen, const std::string& label, bool tab = true) {
        SCOPED_TRACE(label);
        ASSERT_NE(screen, nullptr);
        const QList<QQuickItem*> targets = clickables(screen);
        EXPECT_FALSE(targets.isEmpty());
        for (QQuickItem* target : targets) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target);
            ASSERT_NE(iface, nullptr) << describe(target).toStdString();
            EXPECT_NE(iface->role(), QAccessible::NoRole) << describe(target).toStdString();
            EXPECT_NE(iface->role(), QAccessible::Client) << describe(target).toStdString();
            EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty()) << describe(target).toStdString();
            QAccessibleActionInterface* actions = iface->actionInterface();
            ASSERT_NE(actions, nullptr) << describe(target).toStdString();
            const QString needed = iface->role() == QAccessible::EditableText ? QAccessibleActionInterface::setFocusAction()
                                                                              : QAccessibleActionInterface::pressAction();
            EXPECT_TRUE(actions->actionNames().contains(needed)) << describe(target).toStdString();
            EXPECT_TRUE(inTree(iface)) << "not in the tree: " << describe(target).toStdString();
        }

        if (!tab) return;
        // Positioners place what just appeared when the next frame is prepared.
        QSignalSpy drawn(win(), &QQuickWindow::frameSwapped);
        win()->update();
        ASSERT_TRUE(drawn.wait(TestSupport::kWaitLimitMs));
        ASSERT_TRUE(A11y::focusFirst(screen));
        const QList<QQuickItem*> cycle = tabCycle();
        for (QQuickItem* stop : cycle) EXPECT_TRUE(screen->isAncestorOf(stop)) << "Tab left the screen: " << describe(stop).toStdString();
        for (QQuickItem* target : targets) {
            // A control of the toolkit takes the focus itself; its press area is the item.
            EXPECT_TRUE(cycle.contains(target) || target->inherits("QQuickMenuItem")) << "Tab never reaches " << describe(target).toStdString();
        }
        for (qsizetype i = 1; i < cycle.size(); ++i) {
            const QRectF a = cycle[i - 1]->mapRectToScene(cycle[i - 1]->boundingRect());
            const QRectF b = cycle[i]->mapRectToScene(cycle[i]->boundingRect());
            const bool below = b.top() >= a.top() - 4;
            const bool sameRowRight = b.top() < a.bottom() && a.top() < b.bottom() && b.left() > a.left();
            EXPECT_TRUE(below || sameRowRight) << describe(cycle[i]).toStdString() << " after " << describe(cycle[i - 1]).toStdString();
        }
        if (cycle.size() > 1) {
            QList<QQuickItem*> back = tabCycle(Qt::ShiftModifier);
            std::reverse(back.begin() + 1, back.end());
            EXPECT_EQ(back, cycle) << "Shift+Tab does not retrace Tab";
        }
    }

    void escapeClosesPage() {
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([this] { return navigator()->pages().isEmpty(); }));
        ASSERT_TRUE(stackSettled());
    }
    QQuickItem* topPage() {
        const QVariantList pages = item("pageStack")->property("pages").toList();
        return pages.last().value<QQuickItem*>();
    }
};

} // namespace

TEST_F(Accessibility, EveryPageIsWalkableByKeyboardAndNamedForScreenReaders) {
    walk(item("homePage"), "home page");
    // What the home page tells: the speeds, the connection's state and the current node.
    const auto spoken = [this](const char* name) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item(name));
        return iface && inTree(iface) ? iface->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(spoken("uploadSpeed"), QStringLiteral("上传速度 ") + text(QStringLiteral("uploadSpeed")));
    EXPECT_EQ(spoken("downloadSpeed"), QStringLiteral("下载速度 ") + text(QStringLiteral("downloadSpeed")));
    EXPECT_EQ(spoken("connectButton"), QStringLiteral("智能路由，未连接"));
    EXPECT_EQ(spoken("proxyNodeButton"), QStringLiteral("切换节点，当前：") + text(QStringLiteral("nodeCaption")));
    for (const ScreenTable::Row& row : ScreenTable::pages()) {
        const std::string label = row.name.toStdString();
        if (row.name == QLatin1String("AgreementPage")) {
            // It hands the policy on and closes itself at once: walked as it is made, while the
            // page below still shows (so not by Tab).
            navigator()->push(row.name, {{QStringLiteral("type"), 1}});
            walk(topPage(), label, false);
            ASSERT_TRUE(waitUntil([this] { return navigator()->pages().isEmpty(); }));
            ASSERT_TRUE(stackSettled());
            continue;
        }
        openPage(row.name);
        ASSERT_FALSE(HasFatalFailure());
        if (row.name == ChangeProxyPage::kPageName) ASSERT_TRUE(waitUntil([this] { return shows("premiumNodeItem_JP"); }));
        if (row.name == DevicePage::kPageName) ASSERT_TRUE(waitUntil([this] { return shows("deviceRow_0"); }));
        walk(topPage(), label);
        if (QQuickItem* title = QuickItems::find(topPage(), QStringLiteral("topBarTitle"))) {
            QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(title);
            EXPECT_EQ(heading->role(), QAccessible::Heading) << label;
            EXPECT_EQ(heading->text(QAccessible::Name), title->property("text").toString()) << label;
        }
        if (row.name == LoginPage::kPageName) {
            for (const char* mode : {"loginSwitchMode", "loginForgot"}) {
                if (std::string(mode) == "loginForgot") click(QStringLiteral("loginSwitchMode")); // back to signing in
                click(QString::fromLatin1(mode));
                ASSERT_TRUE(waitUntil([this] { return shows("loginCode"); }));
                walk(topPage(), label + " " + mode);
            }
        }
        // The page takes the focus at its first control, and Escape closes it as "返回" does.
        escapeClosesPage();
        ASSERT_FALSE(HasFatalFailure()) << label;
    }
}

TEST_F(Accessibility, EveryDialogAndTheAccountSheetTrapTheFocusAndEscapeAsTheirCloseControlDoes) {
    struct Case {
        const char* root;
        std::function<void()> open;
        bool escapes; // the consent must be answered
    };
    const QList<Case> cases{
        {"consentDialog", [] { ConsentDialog::showAndroidConsentDialog(); }, false},
        {"welcomeDialog", [] { WelcomeNotificationDialog::show(); }, true},
        {"forceOfflineDialog", [] { ForceOfflineNotificationDialog::show(QStringLiteral("已下线")); }, true},
        {"maintenanceDialog", [] { showMaintenanceDialog(QStringLiteral("维护中")); }, true},
        {"newVersionDialog", [] { showHasNewVersion(); }, true},
        {"exitLoginPrompt", [] { handlerExitLogin(); }, true},
        {"deleteAccountPrompt", [] { MineModalWidget menu; menu.deleteAccount(); }, true},
        {"helpTip", [] {
             ServiceRegistry::find<Dialogs>()->open(DialogKind::HelpTip, {{QStringLiteral("title"), QStringLiteral("连接问题")},
                                                                          {QStringLiteral("message"), QStringLiteral("1. 检查网络")}});
         }, true},
    };
    QSet<QString> opened;
    QObject::connect(ServiceRegistry::find<Dialogs>(), &Dialogs::openRequested, win(),
                     [&opened](int, const QString& kind) { opened.insert(kind); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        c.open();
        ASSERT_TRUE(dialogSettled(QString::fromLatin1(c.root)));
        QQuickItem* dialog = item(c.root);
        walk(dialog, c.root);
        key(Qt::Key_Escape);
        if (!c.escapes) {
            QTest::qWait(100);
            ASSERT_EQ(item(c.root), dialog) << "Escape closed a dialog that must be answered";
            click(QStringLiteral("consentAccept"));
        }
        ASSERT_TRUE(waitUntil([&] { return item(c.root) == nullptr; }));
        ASSERT_TRUE(ServiceRegistry::find<Dialogs>()->openKinds().isEmpty());
    }
    // Every dialog of the screen table; the region picker is walked with the settings below.
    for (const ScreenTable::Row& row : ScreenTable::dialogs())
        EXPECT_TRUE(opened.contains(row.name) || row.name == RegionModal::kKind) << "not walked: " << row.name.toStdString();

    // The account sheet: the home page's controls leave the chain while it is open; Escape
    // closes it and the account button has the focus again.
    click(QStringLiteral("mineButton"));
    ASSERT_TRUE(waitUntil([this] { return item("mineSheet") && item("mineSheet")->property("shown").toDouble() == 1.0; }));
    ASSERT_TRUE(waitUntil([this] { return item("headerView")->property("entrance").toDouble() == 1.0; })); // the card's drop
    walk(item("mineSheet"), "account sheet");
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([this] { return item("mineSheet") == nullptr; }));
    ASSERT_TRUE(waitUntil([this] { return focused() && item("mineButton")->isAncestorOf(focused()); }));
}

TEST_F(Accessibility, SettingsMenusAndPickersWorkByKeyboardAndFocusReturnsToTheOpener) {
    // From the node button by keyboard: the page opens with the focus on its back control,
    // the arrow keys walk the rows, and Escape returns to the node button.
    ASSERT_TRUE(A11y::focusFirst(item("homePage")));
    QQuickItem* nodeButton = item("proxyNodeButton");
    for (int i = 0; i < 10 && focused() != nodeButton; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focused(), nodeButton);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return navigator()->pages().contains(ChangeProxyPage::kPageName); }));
    ASSERT_TRUE(stackSettled());
    ASSERT_TRUE(waitUntil([this] { return shows("premiumNodeItem_JP"); }));
    ASSERT_TRUE(item("headerBack")->isAncestorOf(focused()));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), item("autoConnectPress"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(focused())->text(QAccessible::Name).endsWith(QStringLiteral("已选择")));
    key(Qt::Key_Down);
    QQuickItem* firstRow = focused();
    ASSERT_TRUE(firstRow->objectName().startsWith(QStringLiteral("nodePress_"))) << firstRow->objectName().toStdString();
    key(Qt::Key_Down);
    EXPECT_NE(focused(), firstRow);
    key(Qt::Key_Up);
    EXPECT_EQ(focused(), firstRow);
    // A row says what it shows: its name first, then its delay.
    const QString code = firstRow->objectName().mid(int(qstrlen("nodePress_")));
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(firstRow);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    const QString spoken = row->text(QAccessible::Name);
    EXPECT_TRUE(spoken.startsWith(text(QStringLiteral("nodeTitle_") + code))) << spoken.toStdString();
    EXPECT_TRUE(spoken.contains(text(QStringLiteral("nodeLatency_") + code))) << spoken.toStdString();
    EXPECT_FALSE(spoken.contains(QStringLiteral("已选择"))) << spoken.toStdString();
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([this] { return navigator()->pages().isEmpty(); }));
    EXPECT_EQ(focused(), nodeButton);

    openPage(FunctionSettingPage::kPageName);
    // A switch is a check box with its state; Space and its press action each act as a click.
    QQuickItem* netSwitch = item("netProtectSwitchPress");
    QAccessibleInterface* check = QAccessible::queryAccessibleInterface(netSwitch);
    EXPECT_EQ(check->role(), QAccessible::CheckBox);
    EXPECT_EQ(check->text(QAccessible::Name), QStringLiteral("站点保护"));
    const bool before = check->state().checked;
    netSwitch->forceActiveFocus();
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return check->state().checked != before; }));
    check->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return check->state().checked == before; }));

    // The theme menu is a menu: it takes the focus, the arrows move through it, Enter chooses,
    // and the palette button has the focus again.
    QQuickItem* palette = item("themeButtonPress");
    palette->forceActiveFocus();
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return shows("themeEntry_2"); }));
    QObject* menu = nullptr;
    for (QObject* o : item("settingTheme")->findChildren<QObject*>(QStringLiteral("themeMenu"))) menu = o;
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface* menuIface = QAccessible::queryAccessibleInterface(menu->property("contentItem").value<QQuickItem*>()->parentItem());
    ASSERT_NE(menuIface, nullptr);
    EXPECT_EQ(menuIface->role(), QAccessible::PopupMenu);
    QQuickItem* entry = item("themeEntry_2");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(entry)->role(), QAccessible::MenuItem);
    for (int i = 0; i < 3; ++i) key(Qt::Key_Down);
    EXPECT_TRUE(entry->property("highlighted").toBool());
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !shows("themeEntry_2"); }));
    EXPECT_TRUE(waitUntil([&] { return focused() == palette; }));
    EXPECT_TRUE(waitUntil([this] { return theme->themeMode() == 2; }));

    // The region picker: the focus goes in, the arrows walk the regions, Escape closes it and
    // the region button has the focus again.
    QQuickItem* regionButton = item("regionButtonPress");
    regionButton->forceActiveFocus();
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([this] { return item("regionModal") && item("regionModal")->property("rowsIn").toDouble() == 1.0; }));
    EXPECT_TRUE(item("regionModal")->isAncestorOf(focused()));
    walk(item("regionModal"), "region picker");
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([this] { return item("regionModal") == nullptr; }));
    EXPECT_EQ(focused(), regionButton);
    escapeClosesPage();
}

TEST_F(Accessibility, EachToastIsAnAlertAnnouncedAsItAppears) {
    static QList<QPair<QAccessible::Event, QObject*>> events;
    events.clear();
    // As when a bridge to assistive tools is on: the events reach the handler.
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(platform, nullptr);
    platform->setActive(true);
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) { events.append({event->type(), event->object()}); });
    QQuickItem* toast = item("toast");
    for (const QString& text : {QStringLiteral("连接失败，请重试"), QStringLiteral("启动失败")}) {
        const qsizetype seen = events.size();
        ServiceRegistry::find<Overlay>()->showToast(text);
        bool alerted = false;
        for (qsizetype i = seen; i < events.size(); ++i)
            alerted = alerted || (events[i].first == QAccessible::Alert && events[i].second == toast);
        EXPECT_TRUE(alerted) << text.toStdString();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(toast);
        EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
        EXPECT_EQ(iface->text(QAccessible::Name), text);
        EXPECT_TRUE(inTree(iface));
    }
    QAccessible::installUpdateHandler(previous);
}
