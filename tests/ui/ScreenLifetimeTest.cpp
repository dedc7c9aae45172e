#include "AgreementPage.h"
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
#include "Prompt.h"
#include "ProxyNodeController.h"
#include "RegionModal.h"
#include "RootViewFixture.h"
#include "ScreenTable.h"
#include "ServiceRegistry.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <private/qabstractanimation_p.h>
#include <private/qhooks_p.h>
#include <private/qquickpixmapcache_p.h>

#include <mutex>
#include <thread>
#include <unordered_set>

using TestSupport::waitUntil;

namespace {

// Every QObject made on the interface thread, through Qt's object hooks, so that an object
// without a parent (a model made in JavaScript, a component kept in a cache) counts too.
class ObjectCensus {
public:
    ObjectCensus() {
        std::lock_guard lock(mutex());
        previousAdd() = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
        previousRemove() = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
        mainThread() = std::this_thread::get_id();
        qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    }
    ~ObjectCensus() {
        std::lock_guard lock(mutex());
        qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(previousAdd());
        qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(previousRemove());
        live().clear();
    }

    // Live objects by class name (a QML type's name stands for its file). Scene-graph textures
    // are left out: they come and go with what an animation shows at the moment (the home
    // button's shimmer has one only while its band crosses the button) and live and die with
    // their items, which are counted on their own. So are the threads of the thread pools: they
    // start with work, end after a while idle, and are bounded by their pool's size.
    QMap<QString, int> byClass() const {
        std::lock_guard lock(mutex());
        QMap<QString, int> counts;
        for (QObject* object : live())
            if (!object->inherits("QSGTexture") && !object->inherits("QThreadPoolThread")) ++counts[typeName(object)];
        return counts;
    }

    static QString typeName(const QObject* object) {
        static const QRegularExpression qmlSuffix(QStringLiteral("_QML(TYPE)?_\\d+$"));
        return QString::fromLatin1(object->metaObject()->className()).remove(qmlSuffix);
    }

private:
    static void added(QObject* object) {
        if (std::this_thread::get_id() == mainThread()) {
            std::lock_guard lock(mutex());
            live().insert(object);
        }
        if (previousAdd()) previousAdd()(object);
    }
    static void removed(QObject* object) {
        {
            std::lock_guard lock(mutex());
            live().erase(object);
        }
        if (previousRemove()) previousRemove()(object);
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::unordered_set<QObject*>& live() {
        static std::unordered_set<QObject*> objects;
        return objects;
    }
    static std::thread::id& mainThread() {
        static std::thread::id id;
        return id;
    }
    static QHooks::AddQObjectCallback& previousAdd() {
        static QHooks::AddQObjectCallback hook = nullptr;
        return hook;
    }
    static QHooks::RemoveQObjectCallback& previousRemove() {
        static QHooks::RemoveQObjectCallback hook = nullptr;
        return hook;
    }
};

int itemsUnder(const QQuickItem* item) {
    int count = 1;
    for (const QQuickItem* child : item->childItems()) count += itemsUnder(child);
    return count;
}

struct Snapshot {
    QMap<QString, int> objects;
    int objectCount = 0;
    int items = 0;
    std::size_t heap = 0;
};

// Classes with more live objects in `after` than in `before`, with how many more.
QString grown(const Snapshot& before, const Snapshot& after) {
    QStringList lines;
    for (auto it = after.objects.cbegin(); it != after.objects.cend(); ++it) {
        const int more = it.value() - before.objects.value(it.key());
        if (more > 0) lines << QStringLiteral("%1 +%2").arg(it.key()).arg(more);
    }
    return lines.join(QStringLiteral(", "));
}

class ScreenLifetime;
using Step = void (ScreenLifetime::*)();

// What a screen of the screen table needs besides opening and closing it: steps while it is
// open (`whileOpen`) or in place of all of it (`visit`), and the classes it makes besides its
// view and its own type.
struct Steps {
    QStringList moreTypes;
    Step whileOpen = nullptr;
    Step visit = nullptr;
};

// One screen a user can open from the home page, opened and closed again by `visit`. `types`
// are the classes it creates: none is alive before it opens or after it closed.
struct Screen {
    QString name;
    QStringList types;
    std::function<void()> visit;
};

// Every page, sheet and dialog opened and closed in the real root view, against the stand-in
// backend.
class ScreenLifetime : public AllScreensFixture {
protected:
    void SetUp() override {
        AllScreensFixture::SetUp();
        // The root view makes a page as it is pushed (before this hears of it); some close at once.
        QObject::connect(navigator(), &Navigator::pushRequested, window.window(), [this] { noteAlive(); });
        QObject::connect(ServiceRegistry::find<Dialogs>(), &Dialogs::openRequested, window.window(),
                         [this](int, const QString& kind) { openedDialogs.insert(kind); });
    }

    Navigator* navigator() { return ServiceRegistry::find<Navigator>(); }

    // Deferred deletions done, the script engine's garbage collected and a frame drawn (the
    // scene graph lets go of a destroyed item's nodes and textures only then), then counted.
    // Images nobody shows any more wait in a cache for half a minute; it is emptied first, so
    // the heap's figure does not depend on when that happened last.
    Snapshot snapshot() {
        for (int pass = 0; pass < 3; ++pass) {
            QQuickPixmap::purgeCache();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            window.engine()->collectGarbage();
            QSignalSpy drawn(window.window(), &QQuickWindow::frameSwapped);
            window.window()->update();
            EXPECT_TRUE(drawn.wait(TestSupport::kWaitLimitMs));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Snapshot s;
        s.objects = census.byClass();
        for (int n : std::as_const(s.objects)) s.objectCount += n;
        s.items = itemsUnder(window.window()->contentItem());
        s.heap = TestSupport::heapInUse();
        return s;
    }
    // What a screen shows is alive once it has come in; the table of types is checked against it.
    void noteAlive() {
        for (const QString& type : census.byClass().keys()) seen.insert(type);
    }
    int alive(const QStringList& types) {
        const QMap<QString, int> objects = snapshot().objects;
        int count = 0;
        for (const QString& type : types) count += objects.value(type);
        return count;
    }

    // The page's view is of the type `<page>View`.
    void openPage(const QString& page) {
        navigator()->push(page);
        ASSERT_TRUE(waitUntil([&] { return viewOf(page) != nullptr; })) << page.toStdString();
        ASSERT_TRUE(stackSettled());
    }
    QQuickItem* viewOf(const QString& page) {
        const QString type = page + QStringLiteral("View");
        const std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* under) -> QQuickItem* {
            if (ObjectCensus::typeName(under) == type) return under;
            for (QQuickItem* child : under->childItems())
                if (QQuickItem* found = search(child)) return found;
            return nullptr;
        };
        return search(window.window()->contentItem());
    }
    void closePage() {
        navigator()->pop();
        ASSERT_TRUE(waitUntil([this] { return navigator()->pages().isEmpty(); }));
        ASSERT_TRUE(stackSettled());
    }
    // A dialog's buttons take input once its card has come in; the dialog is gone once its exit
    // has played.
    void answerDialog(const QString& root, const QString& button) {
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem* dialog = item(root);
            return dialog && dialog->property("card").value<QQuickItem*>()->scale() == 1.0;
        })) << root.toStdString();
        Dialogs* dialogs = ServiceRegistry::find<Dialogs>();
        ASSERT_EQ(dialogs->openKinds().size(), 1);
        ASSERT_EQ(ObjectCensus::typeName(item(root)), QFileInfo(dialogs->dialogUrl(dialogs->openKinds().first()).path()).baseName());
        noteAlive();
        click(button);
        ASSERT_TRUE(waitUntil([&] { return item(root) == nullptr; })) << root.toStdString();
        ASSERT_TRUE(ServiceRegistry::find<Dialogs>()->openKinds().isEmpty());
    }

    void nodePageSteps() { ASSERT_TRUE(waitUntil([this] { return shows("premiumNodeItem_JP"); })); }
    void loginPageSteps() {
        click(QStringLiteral("loginSwitchMode")); // registration
        ASSERT_TRUE(waitUntil([this] { return shows("loginConfirmation"); }));
        click(QStringLiteral("loginSwitchMode")); // back to signing in
        click(QStringLiteral("loginForgot"));     // password reset
        ASSERT_TRUE(waitUntil([this] { return shows("loginCode"); }));
    }
    void devicePageSteps() { ASSERT_TRUE(waitUntil([this] { return shows("deviceRow_0"); })); }
    void settingPageSteps() {
        click(QStringLiteral("themeButton"));
        ASSERT_TRUE(waitUntil([this] { return shows("themeEntry_2"); }));
        QTest::keyClick(window.window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([this] { return !shows("themeEntry_2"); }));
        click(QStringLiteral("regionButton"));
        ASSERT_TRUE(waitUntil([this] { return item("regionModal") && item("regionModal")->property("rowsIn").toDouble() == 1.0; }));
        noteAlive();
        click(QStringLiteral("regionModalClose"));
        ASSERT_TRUE(waitUntil([this] { return item("regionModal") == nullptr; }));
    }
    void helpPageSteps() {
        for (const char* tip : {"helpConnection", "helpSpeed", "helpAccount"}) {
            click(QString::fromLatin1(tip));
            answerDialog(QStringLiteral("helpTip"), QStringLiteral("helpTipConfirm"));
        }
    }
    // The agreement pages hand the policy to the browser and close themselves.
    void agreementPages() {
        for (int type : {1, 2}) {
            navigator()->push(QStringLiteral("AgreementPage"), {{QStringLiteral("type"), type}});
            ASSERT_TRUE(waitUntil([this] { return navigator()->pages().isEmpty(); }));
            ASSERT_TRUE(stackSettled());
        }
    }
    void accountSheet() {
        MineModalDialog::show();
        ASSERT_TRUE(waitUntil([this] { return item("mineSheet") && item("mineSheet")->property("shown").toDouble() == 1.0; }));
        noteAlive();
        QTest::mouseClick(window.window(), Qt::LeftButton, {}, QPoint(200, 20)); // above the sheet
        ASSERT_TRUE(waitUntil([this] { return item("mineSheet") == nullptr; }));
    }
    // The questions of the account card, answered "no".
    void accountPrompts() {
        handlerExitLogin();
        answerDialog(QStringLiteral("exitLoginPrompt"), QStringLiteral("exitLoginPromptCancel"));
        MineModalWidget menu;
        menu.deleteAccount();
        answerDialog(QStringLiteral("deleteAccountPrompt"), QStringLiteral("deleteAccountPromptCancel"));
    }
    void consentDialog() {
        ConsentDialog::showAndroidConsentDialog();
        answerDialog(QStringLiteral("consentDialog"), QStringLiteral("consentAccept"));
    }
    void welcomeNotice() {
        WelcomeNotificationDialog::show();
        answerDialog(QStringLiteral("welcomeDialog"), QStringLiteral("welcomeStart"));
    }
    void forceOfflineNotice() {
        ForceOfflineNotificationDialog::show(QStringLiteral("已下线"));
        answerDialog(QStringLiteral("forceOfflineDialog"), QStringLiteral("forceOfflineOk"));
    }
    void maintenanceNotice() {
        showMaintenanceDialog(QStringLiteral("维护中"));
        answerDialog(QStringLiteral("maintenanceDialog"), QStringLiteral("maintenanceOk"));
    }
    void newVersionNotice() {
        showHasNewVersion();
        answerDialog(QStringLiteral("newVersionDialog"), QStringLiteral("newVersionCancel"));
    }

    // The steps of the screens that need more than opening and closing, by page name.
    static const QHash<QString, Steps>& pageSteps() {
        static const QHash<QString, Steps> steps{
            {ChangeProxyPage::kPageName, {{}, &ScreenLifetime::nodePageSteps}},
            {LoginPage::kPageName, {{QStringLiteral("LoginEmailView")}, &ScreenLifetime::loginPageSteps}},
            {DevicePage::kPageName, {{}, &ScreenLifetime::devicePageSteps}},
            {FunctionSettingPage::kPageName,
             {{QStringLiteral("RegionModalView"), QStringLiteral("RegionModalContent")}, &ScreenLifetime::settingPageSteps}},
            {HelperPage::kPageName, {{QStringLiteral("HelpTipDialogView")}, &ScreenLifetime::helpPageSteps}},
            {AgreementPage::kPageName, {{}, nullptr, &ScreenLifetime::agreementPages}},
        };
        return steps;
    }
    // How each dialog kind is opened and answered, by kind. A kind without a visit is opened
    // among the steps of a page above.
    static const QHash<QString, Steps>& dialogSteps() {
        static const QHash<QString, Steps> steps{
            {DialogKind::Welcome, {{DialogKind::Welcome}, nullptr, &ScreenLifetime::welcomeNotice}},
            {DialogKind::ForceOffline, {{}, nullptr, &ScreenLifetime::forceOfflineNotice}},
            {DialogKind::Maintenance, {{}, nullptr, &ScreenLifetime::maintenanceNotice}},
            {DialogKind::NewVersion, {{DialogKind::NewVersion}, nullptr, &ScreenLifetime::newVersionNotice}},
            {DialogKind::Prompt, {{}, nullptr, &ScreenLifetime::accountPrompts}},
            {DialogKind::HelpTip, {}},
            {ConsentDialog::kKind, {{}, nullptr, &ScreenLifetime::consentDialog}},
            {RegionModal::kKind, {}},
        };
        return steps;
    }

    // Every row of the screen table, and the account sheet (a view of the home page's).
    QList<Screen> screens() {
        QList<Screen> list;
        for (const ScreenTable::Row& row : ScreenTable::pages()) {
            const Steps steps = pageSteps().value(row.name);
            list.append(Screen{row.name, QStringList{row.name + QStringLiteral("View"), row.name} + steps.moreTypes, [this, row, steps] {
                             if (steps.visit) return (this->*steps.visit)();
                             openPage(row.name);
                             if (steps.whileOpen && !HasFatalFailure()) (this->*steps.whileOpen)();
                             if (!HasFatalFailure()) closePage();
                         }});
        }
        for (const ScreenTable::Row& row : ScreenTable::dialogs()) {
            if (!dialogSteps().contains(row.name)) ADD_FAILURE() << "no steps open the dialog " << row.name.toStdString();
            const Steps steps = dialogSteps().value(row.name);
            if (steps.visit)
                list.append(Screen{row.name, QStringList{row.name + QStringLiteral("View")} + steps.moreTypes, [this, steps] { (this->*steps.visit)(); }});
        }
        list.append(Screen{QStringLiteral("account sheet"),
                     {QStringLiteral("MineModalWidgetView"), QStringLiteral("MineModalWidget"), QStringLiteral("HeaderView")},
                     [this] { accountSheet(); }});
        return list;
    }

    ObjectCensus census;
    QSet<QString> seen;
    QSet<QString> openedDialogs;
};

} // namespace

TEST_F(ScreenLifetime, OnlyTheHomePageExistsAtStartAndEachScreenLivesOnlyWhileOpen) {
    // At start every view alive is the root's, the home page's or a shared piece.
    QHash<QString, QString> folderOfView;
    for (QDirIterator it(QStringLiteral(":/Quillnet"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo file(it.next());
        folderOfView.insert(file.baseName(), file.dir().dirName());
    }
    const QStringList startFolders{QStringLiteral("app"), QStringLiteral("home"), QStringLiteral("common")};
    const QMap<QString, int> atStart = snapshot().objects;
    for (auto it = atStart.cbegin(); it != atStart.cend(); ++it) {
        const QString folder = folderOfView.value(it.key());
        if (!folder.isEmpty() && it.key() != QLatin1String("DialogHost"))
            EXPECT_TRUE(startFolders.contains(folder)) << it.key().toStdString() << " of " << folder.toStdString();
    }
    QStringList allTypes;
    for (const Screen& screen : screens()) allTypes << screen.types;
    EXPECT_EQ(alive(allTypes), 0);

    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.name.toStdString());
        screen.visit();
        for (const QString& type : screen.types) EXPECT_TRUE(seen.contains(type)) << "never made: " << type.toStdString();
        EXPECT_EQ(alive(screen.types), 0) << "left behind when closed";
    }
    for (const ScreenTable::Row& row : ScreenTable::dialogs())
        EXPECT_TRUE(openedDialogs.contains(row.name)) << "never opened: " << row.name.toStdString();
}

TEST_F(ScreenLifetime, OpeningAndClosingEveryScreenTwentyTimesLeavesNothingBehind) {
    const QList<Screen> all = screens();
    const auto round = [&all] {
        for (const Screen& screen : all) {
            SCOPED_TRACE(screen.name.toStdString());
            screen.visit();
            if (::testing::Test::HasFatalFailure()) return;
        }
    };
    round(); // fills the caches kept for the program's life (components, images, fonts)
    ASSERT_FALSE(HasFatalFailure());
    const Snapshot before = snapshot();
    for (int i = 0; i < 20; ++i) {
        round();
        ASSERT_FALSE(HasFatalFailure()) << "round " << i;
    }
    const Snapshot after = snapshot();

    std::printf("after 20 rounds: objects %d -> %d, items %d -> %d, heap %.2f -> %.2f MB\n", before.objectCount,
                after.objectCount, before.items, after.items, before.heap / 1048576.0, after.heap / 1048576.0);
    EXPECT_LE(after.objectCount, before.objectCount) << grown(before, after).toStdString();
    EXPECT_LE(after.items, before.items);
    EXPECT_LT(double(after.heap), double(before.heap) + 5.0 * 1048576.0);
}
