#pragma once

#include "AppNotificationController.h"
#include "AppStatsController.h"
#include "AppWindow.h"
#include "CacheUtils.h"
#include "DevBackend.h"
#include "Dialogs.h"
#include "GlobalService.h"
#include "ProxyNodeController.h"
#include "QuickItems.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "ThemeManager.h"
#include "UserController.h"

#include <QQuickItem>
#include <QTest>
#include <private/qabstractanimation_p.h>

#include <gtest/gtest.h>

// The real main window with the real root view, offscreen, over the services the home page
// uses. Every warning that names one of our QML files counts as a fault of the view.
class RootViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousHandler() = qInstallMessageHandler(recordQmlComplaints);
        TestSupport::await(SpUtil::getInstance());
        registerServices();
        ServiceRegistry::put(new GlobalService(qApp));
        ServiceRegistry::put(new AppStatsController(qApp));
        theme = ServiceRegistry::put(new ThemeManager(qApp));
        ServiceRegistry::putLazy<AppNotificationController>([] { return new AppNotificationController(qApp); });
        window.setWindow();
        window.showMainApp();
        ASSERT_TRUE(TestSupport::waitUntil([this] { return item("homePage") != nullptr; }));
        // Shown and laid out: a test clicks where the items are.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return window.window()->contentItem()->width() > 0; }));
    }
    void TearDown() override {
        EXPECT_TRUE(qmlComplaints().isEmpty()) << qmlComplaints().join('\n').toStdString();
        qInstallMessageHandler(previousHandler());
    }
    // Services a test needs before the root view exists (the session controller, say).
    virtual void registerServices() {}

    QQuickItem* item(const QString& name) { return QuickItems::find(window.window()->contentItem(), name); }
    QString text(const QString& name) {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    bool shows(const QString& name) {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Waits until the page stack has ended its transition; it takes no input meanwhile.
    bool stackSettled() {
        return TestSupport::waitUntil([this] { return !item("pageStack")->property("busy").toBool(); });
    }

    AppWindow window;
    ThemeManager* theme = nullptr;

private:
    static QStringList& qmlComplaints() {
        static QStringList lines;
        return lines;
    }
    static QtMessageHandler& previousHandler() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void recordQmlComplaints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/Quillnet/")))
            qmlComplaints() << message;
        if (previousHandler()) previousHandler()(type, context, message);
    }
};

// The same with a device session at the stand-in backend, as start-up leaves a fresh client
// (the account menu and the screens behind it need one).
class SignedInRootViewFixture : public RootViewFixture {
protected:
    void registerServices() override {
        backend = std::make_unique<TestSupport::DevBackend>();
        user = ServiceRegistry::put(new UserController(qApp));
        TestSupport::await(user->init());
        ASSERT_TRUE(TestSupport::waitUntil([this] { return user->isLogin() && user->hasUserInfo(); }));
    }

    std::unique_ptr<TestSupport::DevBackend> backend;
    UserController* user = nullptr;
};

// The same ready for a walk through every screen: regions for the node page to list, no
// browser behind the policy links, and transitions at twenty times their speed (what they
// create and destroy stays the same).
class AllScreensFixture : public SignedInRootViewFixture {
protected:
    void registerServices() override {
        SignedInRootViewFixture::registerServices();
        Dialogs::setUrlOpener([](const QUrl&) { return true; });
        TestSupport::await(CacheUtils::setCurrentConfig(
            false, QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"select","outbounds":["ALL-auto","US-auto","HK-auto","JP-auto"]}]})")));
        ServiceRegistry::put(new ProxyNodeController(qApp));
    }
    void SetUp() override {
        SignedInRootViewFixture::SetUp();
        QUnifiedTimer::instance()->setSlowdownFactor(0.05);
        QUnifiedTimer::instance()->setSlowModeEnabled(true);
    }
};
