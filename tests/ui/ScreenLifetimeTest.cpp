#include "CacheUtils.h"
#include "ConsentDialog.h"
#include "Dialogs.h"
#include "MineModalDialog.h"
#include "MineModalWidget.h"
#include "Navigator.h"
#include "NotificationDialogs.h"
#include "Prompt.h"
#include "ProxyNodeController.h"
#include "RootViewFixture.h"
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
    // their items, which are counted on their own.
    QMap<QString, int> byClass() const {
        std::lock_guard lock(mutex());
        QMap<QString, int> counts;
        for (QObject* object : live())
            if (!object->inherits("QSGTexture")) ++counts[typeName(object)];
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

// One screen a user can open from the home page, opened and closed again by `visit`. `types`
// are the classes it creates: none is alive before it opens or after it closed.
struct Screen {
    const char* name;
    QStringList types;
    void (ScreenLifetime::*visit)();
};

// Every page, sheet and dialog opened and closed in the real root view, against the stand-in
// backend.
class ScreenLifetime : public SignedInRootViewFixture {
protected:
    void registerServices() override {
        SignedInRootViewFixture::registerServices();
        Dialogs::setUrlOpener([](const QUrl&) { return true; });
        // Regions for the node page to list.
        TestSupport::await(CacheUtils::setCurrentConfig(
            false, QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"select","outbounds":["ALL-auto","US-auto","HK-auto","JP-auto"]}]})")));
        ServiceRegistry::put(new ProxyNodeController(qApp, false));
    }
    void SetUp() override {
        SignedInRootViewFixture::SetUp();
        // Transitions at twenty times their speed: what they create and destroy stays the same.
        QUnifiedTimer::instance()->setSlowdownFactor(0.05);
        QUnifiedTimer::instance()->setSlowModeEnabled(true);
        // The root view makes a page as it is pushed (before this hears of it); some close at once.
        QObject::connect(navigator(), &Navigator::pushRequested, window.window(), [this] { noteAlive(); });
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

    // `root` names the page's view, which is of the type `<page>View`.
    void openPage(const QString& page, const char* root) {
        navigator()->push(page);
        ASSERT_TRUE(waitUntil([&] { return item(root) != nullptr; })) << root;
        ASSERT_EQ(ObjectCensus::typeName(item(root)), page + QStringLiteral("View"));
        ASSERT_TRUE(stackSettled());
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

    void nodePage() {
        openPage(QStringLiteral("ChangeProxyPage"), "changeProxyPage");
        ASSERT_TRUE(waitUntil([this] { return shows("premiumNodeItem_JP"); }));
        closePage();
    }
    void loginPage() {
        openPage(QStringLiteral("LoginPageNew"), "loginPage");
        click(QStringLiteral("loginSwitchMode")); // registration
        ASSERT_TRUE(waitUntil([this] { return shows("loginConfirmation"); }));
        click(QStringLiteral("loginSwitchMode")); // back to signing in
        click(QStringLiteral("loginForgot"));     // password reset
        ASSERT_TRUE(waitUntil([this] { return shows("loginCode"); }));
        closePage();
    }
    void bindPage() {
        openPage(QStringLiteral("BindPage"), "bindPage");
        closePage();
    }
    void devicePage() {
        openPage(QStringLiteral("DevicePage"), "devicePage");
        ASSERT_TRUE(waitUntil([this] { return shows("deviceRow_0"); }));
        closePage();
    }
    void settingPage() {
        openPage(QStringLiteral("FuncTionSettingPage"), "settingPage");
        click(QStringLiteral("themeButton"));
        ASSERT_TRUE(waitUntil([this] { return shows("themeEntry_2"); }));
        QTest::keyClick(window.window(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([this] { return !shows("themeEntry_2"); }));
        click(QStringLiteral("regionButton"));
        ASSERT_TRUE(waitUntil([this] { return item("regionModal") && item("regionModal")->property("rowsIn").toDouble() == 1.0; }));
        noteAlive();
        click(QStringLiteral("regionModalClose"));
        ASSERT_TRUE(waitUntil([this] { return item("regionModal") == nullptr; }));
        closePage();
    }
    void logPage() {
        openPage(QStringLiteral("LogPage"), "logPage");
        closePage();
    }
    void helpPage() {
        openPage(QStringLiteral("HelperPage"), "helperPage");
        for (const char* tip : {"helpConnection", "helpSpeed", "helpAccount"}) {
            click(QString::fromLatin1(tip));
            answerDialog(QStringLiteral("helpTip"), QStringLiteral("helpTipConfirm"));
        }
        closePage();
    }
    void aboutPage() {
        openPage(QStringLiteral("AboutPage"), "aboutPage");
        closePage();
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
    void notices() {
        WelcomeNotificationDialog::show();
        answerDialog(QStringLiteral("welcomeDialog"), QStringLiteral("welcomeStart"));
        showHasNewVersion();
        answerDialog(QStringLiteral("newVersionDialog"), QStringLiteral("newVersionCancel"));
    }

    static const QList<Screen>& screens() {
        static const QList<Screen> table{
            {"node page", {"ChangeProxyPageView", "ChangeProxyPage"}, &ScreenLifetime::nodePage},
            {"sign-in page", {"LoginPageNewView", "LoginPageNew", "LoginEmailView"}, &ScreenLifetime::loginPage},
            {"bind page", {"BindPageView", "BindPage"}, &ScreenLifetime::bindPage},
            {"device list", {"DevicePageView", "DevicePage"}, &ScreenLifetime::devicePage},
            {"settings", {"FuncTionSettingPageView", "FuncTionSettingPage", "RegionModalView", "RegionModalContent"},
             &ScreenLifetime::settingPage},
            {"log viewer", {"LogPageView", "LogPage"}, &ScreenLifetime::logPage},
            {"help", {"HelperPageView", "HelperPage", "HelpTipDialogView"}, &ScreenLifetime::helpPage},
            {"about", {"AboutPageView", "AboutPage"}, &ScreenLifetime::aboutPage},
            {"agreement pages", {"AgreementPageView", "AgreementPage"}, &ScreenLifetime::agreementPages},
            {"account sheet", {"MineModalWidgetView", "MineModalWidget", "HeaderView"}, &ScreenLifetime::accountSheet},
            {"account questions", {"PromptDialogView"}, &ScreenLifetime::accountPrompts},
            {"consent", {"ConsentDialogView"}, &ScreenLifetime::consentDialog},
            {"notices", {"WelcomeNotificationDialogView", "WelcomeNotificationDialog", "HasNewVersionDialogView", "HasNewVersionDialog"},
             &ScreenLifetime::notices},
        };
        return table;
    }

    ObjectCensus census;
    QSet<QString> seen;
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
        SCOPED_TRACE(screen.name);
        (this->*screen.visit)();
        for (const QString& type : screen.types) EXPECT_TRUE(seen.contains(type)) << "never made: " << type.toStdString();
        EXPECT_EQ(alive(screen.types), 0) << "left behind when closed";
    }
}

TEST_F(ScreenLifetime, OpeningAndClosingEveryScreenTwentyTimesLeavesNothingBehind) {
    const auto round = [this] {
        for (const Screen& screen : screens()) {
            SCOPED_TRACE(screen.name);
            (this->*screen.visit)();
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
