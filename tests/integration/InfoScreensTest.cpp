/*
 * Drives the help, about, home and menu screens, sharing and customer support as a signed-in user,
 * and checks what comes out: toasts, clipboard, dialogs, log lines and addresses handed to the
 * system. The fixture prepares private folders, storage, the backend address and the sign-in, in
 * that order, before a test body runs. It also puts "before" on the clipboard, so a test can tell
 * an untouched clipboard from a written one. The address opener and the share sheet are replaced
 * through static setters, and tests that set a sheet hand back an empty one to return to the
 * desktop's own.
 */
#include "AboutPage.h"
#include "AppSettings.h"
#include "CustomerService.h"
#include "DevBackend.h"
#include "Dialogs.h"
#include "GlobalService.h"
#include "HelperPage.h"
#include "HomePage.h"
#include "HttpUtils.h"
#include "Logger.h"
#include "MineModalWidget.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ReviewService.h"
#include "ServiceRegistry.h"
#include "ShareUtil.h"
#include "SpUtil.h"
#include "StandInOpener.h"
#include "TestSupport.h"
#include "Timing.h"
#include "UserController.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrlQuery>

#include <functional>

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;
using TestSupport::waitUntil;

namespace {

// Toasts pile up during a test, so checks look at the last one or at the count.
QStringList toasts() { return ServiceRegistry::find<Overlay>()->toasts(); }

QString logText() {
    QFile file(Log::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every address handed to the system, answered with `opens`; no browser or mail program starts.
struct UrlRecorder {
    // The opener keeps a pointer to this recorder, so the recorder must be alive whenever an
    // address is opened. A later recorder takes over from an earlier one.
    explicit UrlRecorder(bool opens = true) {
        Dialogs::setUrlOpener([this, opens](const QUrl& url) {
            urls << url;
            return opens;
        });
    }
    QList<QUrl> urls;
};

QString queryValue(const QUrl& url, const QString& key) { return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded); }

// The client signed in as a device against the stand-in backend, as start-up leaves it.
class InfoScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared logo file stays inside this test's own home.
        const QString temp = TestSupport::homeDir() + QStringLiteral("/tmp");
        // A failed assertion here also keeps the test body from running.
        ASSERT_TRUE(QDir().mkpath(temp));
        qputenv("TMPDIR", temp.toUtf8());
        const QString runtime = TestSupport::homeDir() + QStringLiteral("/runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        // The runtime directory has to belong to its owner alone, mode 0700; Qt checks this when
        // it looks the directory up.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qputenv("QUILLNET_CRISP_WEBSITE_ID", "3b7e9a52-61d4-4c0f-9e28-a7c5d0b14f63");
        await(SpUtil::getInstance());
        // The address must be set before user->init() below, which signs in through this client.
        ServiceRegistry::find<HttpUtils>()->setBaseUrl(backend.apiBase());
        ServiceRegistry::put(new GlobalService(qApp));
        user = ServiceRegistry::put(new UserController(qApp));
        await(user->init());
        // Sign-in and profile can arrive after init() has returned, and tests read the user's
        // showId.
        ASSERT_TRUE(waitUntil([this] { return user->isLogin() && user->hasUserInfo(); }));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // Makes the config request answer with a single entry, the version the download cards are
    // judged by. A delay keeps that answer pending.
    void serverSays(const char* windowsVersion, int delayMs = 0) {
        backend.fault({{"path", "/api/v2/config"},
                       {"delay_ms", delayMs},
                       {"json", {{"code", 0}, {"data", Json::array({{{"name", "show_client_version_windows"}, {"val", windowsVersion}}})}}}});
    }

    DevBackend backend;
    UserController* user = nullptr;
};

} // namespace

TEST_F(InfoScreens, DownloadCardsShowOnlyOnceTheServerSaysShow) {
    serverSays("9.0.0", 3000); // above this build: show, once the answer came
    HelperPage shown;
    // Starts the load without waiting for it. The 200 ms spin below ends well before the 3000 ms
    // answer, so the cards are checked while nothing is known yet.
    shown.componentComplete();
    TestSupport::spin(200);
    EXPECT_FALSE(shown.showExtraCards()); // still pending
    EXPECT_TRUE(waitUntil([&] { return shown.showExtraCards(); }));

    backend.clearFaults();
    // An equal version hides the cards; the server's must be strictly higher. The temporary string
    // lives until the call returns, by which time its text is in the JSON.
    serverSays(toStd(AppSettings::appVersion()).c_str()); // not above: hide
    HelperPage hidden;
    // Awaiting the load makes the false below mean "answered and hidden" rather than "still
    // pending".
    await(hidden.loadConfig());
    EXPECT_FALSE(hidden.showExtraCards());

    backend.clearFaults();
    serverSays("1.0"); // unreadable: hide
    HelperPage broken;
    await(broken.loadConfig());
    EXPECT_FALSE(broken.showExtraCards());
}

TEST_F(InfoScreens, HelpPageKnowsThePackageOnlyOnceItIsRead) {
    HelperPage help;
    AboutPage about;
    EXPECT_FALSE(help.packageKnown());
    // The about page has a text to show even before the package is read.
    EXPECT_EQ(about.versionText(), "v1.0.3.12");
    help.componentComplete();
    about.componentComplete();
    const AppSettings::PackageInfo package = AppSettings::packageInfo();
    EXPECT_TRUE(help.packageKnown());
    EXPECT_EQ(help.appName(), "Quillnet");
    EXPECT_EQ(help.version(), package.version);
    EXPECT_EQ(help.buildNumber(), package.buildNumber);
    // Version and build number are joined by a dot: 1.0.3 and 12 read v1.0.3.12.
    EXPECT_EQ(about.versionText(), "v" + package.version + "." + package.buildNumber);
}

// The desktop's own handler, answering as xdg-open does: taken, or "no method available".
TEST_F(InfoScreens, SendEmailOpensAnEncodedMailOrCopiesTheAddress) {
    HelperPage help;
    {
        // The block ends this handler's life before the refusing one is created.
        StandInOpener handler(0);
        help.sendEmail();
        ASSERT_TRUE(waitUntil([] { return !toasts().isEmpty(); }));
        ASSERT_EQ(handler.opened().size(), 1);
        // Strict parsing rejects an address with unencoded characters instead of repairing it, so
        // the checks below would fail on one.
        const QUrl mail(handler.opened()[0], QUrl::StrictMode);
        const QString version = AppSettings::appVersion();
        EXPECT_EQ(mail.scheme(), "mailto");
        EXPECT_EQ(mail.path(), AppSettings::supportEmail());
        EXPECT_EQ(queryValue(mail, "subject"), "问题反馈 - " + version);
        EXPECT_EQ(queryValue(mail, "body"), "请详细描述您遇到的问题：\n\n设备信息：\n- 应用版本：" + version +
                                                "\n- 操作系统：windows\n\n问题描述：\n");
        EXPECT_FALSE(handler.opened()[0].contains(' ')) << "one argument, encoded";
        EXPECT_EQ(toasts().constLast(), "邮件客户端已启动");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    }
    StandInOpener refusing(3);
    help.sendEmail();
    // The first toast is still in the list, so the second mail attempt is answered when there are
    // two.
    ASSERT_TRUE(waitUntil([] { return toasts().size() == 2; }));
    // The handler was tried before the address was copied.
    EXPECT_EQ(refusing.opened().size(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppSettings::supportEmail());
    EXPECT_EQ(toasts().constLast(), "邮箱地址已复制到剪贴板");
}

TEST_F(InfoScreens, DownloadActionsOpenCopyOrFail) {
    struct Case {
        const char* name;
        const char* setting;
        // A member pointer lets one loop run both download actions.
        void (HelperPage::*action)();
        const char* address;
        // What the opener answers. The unusable rows say true, so their failure can only come from
        // the address itself.
        bool opens;
        const char* toast;
        bool copied;
    };
    const Case cases[] = {
        {"offline opened", "QUILLNET_DOWNLOAD_URL", &HelperPage::downloadOfflineVersion, "https://example.com/dl", true, "正在跳转到下载页面", false},
        {"offline copied", "QUILLNET_DOWNLOAD_URL", &HelperPage::downloadOfflineVersion, "https://example.com/dl", false, "下载链接已复制到剪贴板", true},
        {"offline unusable", "QUILLNET_DOWNLOAD_URL", &HelperPage::downloadOfflineVersion, "no address", true, "无法打开下载页面", false},
        {"website opened", "QUILLNET_WEBSITE", &HelperPage::downloadMoreClients, "https://example.com", true, "正在跳转到官网", false},
        {"website copied", "QUILLNET_WEBSITE", &HelperPage::downloadMoreClients, "https://example.com", false, "官网链接已复制到剪贴板", true},
        {"website unusable", "QUILLNET_WEBSITE", &HelperPage::downloadMoreClients, "http://exa mple.com", true, "无法打开官网", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page reads its address from the environment, so it is set before the action runs.
        qputenv(c.setting, c.address);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        UrlRecorder recorder(c.opens);
        HelperPage help;
        (help.*c.action)();
        EXPECT_EQ(toasts().constLast(), QString::fromUtf8(c.toast));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied ? QString::fromUtf8(c.address) : QStringLiteral("before"));
        // The toasts starting with "无法" belong to the unusable addresses, which must be refused
        // before the opener sees them.
        EXPECT_EQ(recorder.urls.size(), QString::fromUtf8(c.toast).startsWith("无法") ? 0 : 1);
    }
}

TEST_F(InfoScreens, TipDialogsCarryTheirTexts) {
    struct Case {
        void (HelperPage::*open)();
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {&HelperPage::showConnectionHelp, "连接问题解决方案", "1. 检查网络连接\n2. 尝试切换服务器节点\n3. 重启应用\n4. 检查防火墙设置"},
        {&HelperPage::showSpeedHelp, "速度优化建议", "1. 选择距离较近的服务器\n2. 使用有线网络连接\n3. 关闭不必要的后台应用\n4. 检查本地网络速度"},
        {&HelperPage::showAccountHelp, "账户设置帮助", "1. 在设置页面管理账户信息\n2. 可以修改密码和邮箱\n3. 管理设备授权"},
    };
    Dialogs* dialogs = ServiceRegistry::find<Dialogs>();
    HelperPage help;
    for (const Case& c : cases) {
        (help.*c.open)();
        const int id = dialogs->lastId();
        // Exactly one dialog is open, which holds for later rows because each row closes its own.
        EXPECT_EQ(dialogs->openKinds(), QStringList{DialogKind::HelpTip});
        EXPECT_EQ(dialogs->propertiesOf(id).value("title").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialogs->propertiesOf(id).value("message").toString(), QString::fromUtf8(c.text));
        dialogs->close(id);
    }
}

TEST_F(InfoScreens, SharingTwiceWritesAndDeletesTheSameFileEachTime) {
    QFile asset(QStringLiteral(":/Quillnet/assets/images/icon.ico"));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const QByteArray logo = asset.readAll();
    struct Shared {
        QFileInfo file;
        // Compared while the sheet runs, since the file is deleted once the share ends.
        bool sameBytes;
        QFileDevice::Permissions folder;
        QString text;
    };
    QList<Shared> shares;
    // The parameters are taken by value because a coroutine may outlive its caller's arguments.
    ShareUtil::setShareSheet([&shares, &logo](QStringList files, QString text) -> QCoro::Task<> {
        // value(0) gives an empty name for an empty list, where an index would be out of range.
        QFile file(files.value(0));
        const QFileInfo info(files.value(0));
        // Only the path of info is used here. QFileInfo reads the disk lazily and then remembers,
        // so the exists() check after the share sees the state at that time. The folder's
        // permissions are read now, through a separate object.
        shares.append({info, file.open(QIODevice::ReadOnly) && file.readAll() == logo, QFileInfo(info.path()).permissions(), text});
        co_return;
    });
    await(ShareUtil::shareLinkWithLogo(ShareUtil::kShareText));
    await(ShareUtil::shareLinkWithLogo(ShareUtil::kShareText));
    // An empty function brings back the desktop's own sheet, which shareApp() uses below.
    ShareUtil::setShareSheet({});

    ASSERT_EQ(shares.size(), 2);
    for (const Shared& shared : shares) {
        EXPECT_EQ(shared.file.fileName(), "share_logo.png");
        EXPECT_EQ(QFileInfo(shared.file.path()).path(), QFileInfo(ShareUtil::privateParent()).absoluteFilePath());
        // Masks out the owner's and current user's bits; whatever is left belongs to group or
        // others. Mode 0700 leaves nothing, while 0755 would leave read and execute for both.
        EXPECT_EQ(shared.folder & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser | QFileDevice::ExeUser),
                  QFileDevice::Permissions()) << "a folder nobody else can write to";
        EXPECT_TRUE(shared.sameBytes);
        EXPECT_EQ(shared.text, ShareUtil::kShareText + "\n" + AppSettings::shareUrl());
        EXPECT_FALSE(shared.file.exists()) << "deleted, with its folder";
        EXPECT_FALSE(QFileInfo::exists(shared.file.path()));
    }

    // The desktop's own sheet: the text and the logo image on the clipboard, and a toast.
    ShareUtil::shareApp();
    // shareApp() does not wait for the share. The recording sheets never touched the clipboard, so
    // it still holds "before" until this share writes it.
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() != "before"; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ShareUtil::kShareText + "\n" + AppSettings::shareUrl());
    const QImage onClipboard = QGuiApplication::clipboard()->image();
    EXPECT_FALSE(onClipboard.isNull());
    EXPECT_EQ(onClipboard.size(), QImage::fromData(logo).size());
    EXPECT_EQ(toasts().constLast(), "分享内容已复制到剪贴板");
}

// What another user can leave under the logo's name in the shared temporary folder: a link to
// a file of ours, a folder. Neither stops a share, and nothing is written through them.
TEST_F(InfoScreens, SharingGoesOnWhateverSitsUnderTheLogoNameInTheSharedFolder) {
    // The temporary path follows TMPDIR, which the fixture points into the test's home.
    const QString oldPlace = QDir::tempPath() + "/share_logo.png";
    const QString victim = QDir::tempPath() + "/victim.txt";
    QFile original(victim);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write("keep me");
    original.close();
    // The first blocker is a link that a careless write would follow into the victim file. The
    // second is a folder with content, which a plain remove cannot clear.
    const std::function<bool()> blockers[] = {[&] { return QFile::link(victim, oldPlace); },
                                              [&] { return QDir().mkpath(oldPlace + "/inside"); }};
    for (const auto& block : blockers) {
        ASSERT_TRUE(block());
        int shared = 0;
        ShareUtil::setShareSheet([&shared](QStringList files, QString) -> QCoro::Task<> {
            // Counts a share only if its file exists while the sheet runs.
            shared += QFile::exists(files.value(0)) ? 1 : 0;
            co_return;
        });
        await(ShareUtil::shareLinkWithLogo(ShareUtil::kShareText));
        ShareUtil::setShareSheet({});
        EXPECT_EQ(shared, 1);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), "keep me");
        original.close();
        // Removing the link leaves its target alone. This call does nothing to a folder, which the
        // next line clears, so the second blocker finds the name free.
        QFile::remove(oldPlace);
        QDir(oldPlace).removeRecursively();
    }
}

TEST_F(InfoScreens, AShareThatFailsOnlyLeavesALogLine) {
    // A sheet that fails leaves the written file behind.
    const qsizetype shownBefore = toasts().size();
    QString written;
    ShareUtil::setShareSheet([&written](QStringList files, QString) -> QCoro::Task<> {
        written = files.value(0);
        throw std::runtime_error("sheet gone");
        // Never reached, but it makes the lambda a coroutine, so the exception travels through the
        // task to whoever awaits it instead of leaving the call itself.
        co_return;
    });
    await(ShareUtil::shareLinkWithLogo(ShareUtil::kShareText));
    ShareUtil::setShareSheet({});
    // The exception ends inside shareLinkWithLogo(): the await above returns normally and the
    // reason goes to the log.
    EXPECT_TRUE(logText().contains("Share failed: sheet gone"));
    EXPECT_EQ(toasts().size(), shownBefore);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(QFile::exists(written));
    // A failed share does not delete its folder, so the test does.
    QDir(QFileInfo(written).path()).removeRecursively();
}

TEST_F(InfoScreens, ChatNicknameFollowsTheUserId) {
    struct Case {
        // Missing and empty are separate cases, and both give the plain name. The id decides
        // whether there is a suffix, while the suffix itself is the showId: "u-1" with "80315"
        // gives "Quillnet-80315".
        std::optional<QString> id;
        std::optional<QString> showId;
        const char* nickname;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "Quillnet"},
        {QString(), QStringLiteral("123"), "Quillnet"},
        {QStringLiteral("u-1"), QStringLiteral("80315"), "Quillnet-80315"},
    };
    for (const Case& c : cases) {
        UserInfo info;
        info.id = c.id;
        info.showId = c.showId;
        EXPECT_EQ(CustomerService::nickname(info), QString::fromUtf8(c.nickname));
    }

    ChatConfig config = CustomerService::chatConfig(UserInfo{});
    EXPECT_EQ(config.websiteId, AppSettings::crispWebsiteId());
    EXPECT_EQ(config.sessionSegment, "Quillnet");
    EXPECT_TRUE(config.tokenId.isEmpty());
    EXPECT_TRUE(config.enableNotifications);
    // Each value as the chat service's web server reads it back from the address sent.
    const auto received = [](const QUrl& url) {
        // Splits the encoded query first and decodes afterwards, so an ampersand or equals sign
        // inside a value, sent as %26 or %3D, cannot break a pair apart. mid(1) drops the question
        // mark.
        QMap<QString, QString> values;
        for (const QByteArray& pair : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemovePath).mid(1).split('&')) {
            const qsizetype at = pair.indexOf('=');
            values.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(at))),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(at + 1))));
        }
        return values;
    };
    // Names that are easily encoded once too little or too often. "Quillnet-%41%42" has to be sent
    // with its percent signs as %25; sent as it stands, it would be read back as "Quillnet-AB".
    for (const char* nickname : {"Quillnet-%41%42", "Quillnet-a b&c=d+e#中", "Quillnet-100%", "Quillnet-%zz%", "Quillnet-a+b%2Bc"}) {
        config.nickname = QString::fromUtf8(nickname);
        const QUrl chat = CustomerService::webChatUrl(config);
        EXPECT_EQ(chat.toString(QUrl::RemoveQuery), CustomerService::kWebChat);
        const QMap<QString, QString> values = received(chat);
        EXPECT_EQ(values.value("user_nickname"), config.nickname) << chat.toEncoded().toStdString();
        EXPECT_EQ(values.value("website_id"), config.websiteId);
        EXPECT_EQ(values.value("session_segment"), "Quillnet");
        // An empty token is left out of the address rather than sent as an empty value.
        EXPECT_FALSE(values.contains("token_id"));
    }
}

TEST_F(InfoScreens, SupportEntryOpensTheWebsiteThenTheChatAsTheSignedInUser) {
    UrlRecorder opened;
    await(CustomerService::openChat());
    // An assertion, because the lines below index both entries.
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[0], QUrl(AppSettings::website()));
    EXPECT_EQ(queryValue(opened.urls[1], "website_id"), "3b7e9a52-61d4-4c0f-9e28-a7c5d0b14f63");
    // With an empty showId the comparison below would pass on the bare prefix "Quillnet-".
    ASSERT_FALSE(user->showId().isEmpty());
    EXPECT_EQ(queryValue(opened.urls[1], "user_nickname"), "Quillnet-" + user->showId());
}

TEST_F(InfoScreens, MenuEntriesReachTheirScreensAndActions) {
    UrlRecorder opened;
    MineModalWidget menu;
    menu.openEntry(QStringLiteral("about"));
    menu.openEntry(QStringLiteral("help"));
    // Pages are listed in the order they were opened.
    EXPECT_EQ(ServiceRegistry::find<Navigator>()->pages(), (QStringList{AboutPage::kPageName, HelperPage::kPageName}));
    menu.openEntry(QStringLiteral("share"));
    EXPECT_TRUE(waitUntil([] { return toasts().contains("分享内容已复制到剪贴板"); }));
    menu.openEntry(QStringLiteral("customer"));
    // The customer entry opens the website and the chat. The entries before it open no address, so
    // the total is two.
    EXPECT_TRUE(waitUntil([&] { return opened.urls.size() == 2; }));
}

TEST_F(InfoScreens, TheHomePageRunsTheReviewPolicyForAKnownUser) {
    // The launch count must be in storage before initDaemon() starts the review policy.
    ASSERT_TRUE(SpUtil::setDataNow(ReviewService::kAppLaunchCount, 2));
    HomePage home;
    home.initDaemon();
    // initDaemon() returns before the policy is through, so the test waits for the recorded review
    // count.
    EXPECT_TRUE(waitUntil([] { return SpUtil::getData<int>(ReviewService::kReviewCount, 0) == 1; }));
    EXPECT_TRUE(logText().contains("已请求应用内评分"));
}
