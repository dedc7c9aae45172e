/*
 * Binds a small QML object to the UserController singleton and checks that this one object shows
 * the signed-out values first and the signed-in ones after init, so the new values can only have
 * arrived through its bindings.
 */
#include "DevBackend.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"
#include "UserController.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

using TestSupport::await;

// Screens bind to the session through the QML singleton; the bindings follow a sign-in.
TEST(UserControllerQml, SingletonIsTheRegisteredControllerAndItsBindingsFollowTheSession) {
    TestSupport::DevBackend backend;
    await(SpUtil::getInstance());
    // Registered before the QML object is created, so that the singleton can hand out this very
    // controller when the bindings first run.
    auto* controller = ServiceRegistry::put(new UserController(qApp));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Quillnet
        QtObject {
            property bool login: UserController.isLogin
            property string name: UserController.username
            property string id: UserController.userId
            property QtObject instance: UserController
        })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("instance").value<QObject*>(), controller);
    EXPECT_FALSE(object->property("login").toBool());
    EXPECT_EQ(object->property("name").toString(), QString());

    await(controller->init());
    // The profile may arrive after init is done, so name and id are read only once it is there.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return controller->hasUserInfo(); }));
    EXPECT_TRUE(object->property("login").toBool());
    EXPECT_EQ(object->property("name").toString(), controller->username());
    // Rules out that the two names above match only because both are empty.
    EXPECT_FALSE(object->property("name").toString().isEmpty());
    EXPECT_EQ(object->property("id").toString(), controller->userId());
}
