#include "AppStartup.h"
#include "AppWindow.h"
#include "Logger.h"
#include "TestSupport.h"
#include "Timing.h"
#include "TokenVault.h"

#include <QApplication>
#include <QDir>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Services live until the process ends by design; leak reports of them would be noise. Freed
// memory is filled, so that a use after free inside the uninstrumented Qt libraries fails at
// once instead of reading what was left there (what MALLOC_PERTURB_ does for glibc's malloc).
extern "C" const char* __asan_default_options() { return "detect_leaks=0:detect_odr_violation=0:max_free_fill_size=4096"; }

Q_IMPORT_QML_PLUGIN(QuillnetPlugin)

int main(int argc, char* argv[]) {
    // Each test process gets a home of its own: preferences, logs and core files never mix.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quillnet-test-XXXXXX"));
    qputenv("QUILLNET_TEST_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    // Desktop settings (the proxy setting the core and the client change) go to a file in that
    // home, never to the desktop the tests run on.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A credential entry of this test process alone: the user's own session is never read,
    // replaced or deleted, and parallel tests never share one.
    qputenv("QUILLNET_CREDENTIAL_SERVICE", QByteArray("Quillnet-test-") + QByteArray::number(QCoreApplication::applicationPid()));
    // Real delays of the client at a twentieth: a 2 s wait takes 100 ms.
    if (qEnvironmentVariableIsEmpty("QUILLNET_TIME_SCALE")) qputenv("QUILLNET_TIME_SCALE", "0.05");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillnet"));
    QApplication::setApplicationName(QStringLiteral("Quillnet"));
    AppWindow::chooseControlsStyle();
    Log::install(home.path() + QStringLiteral("/logs"));
    AppStartup::installHooks(); // the parts meet as in the program

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    TestSupport::await(TokenVault::erase()); // leaves no entry behind on a desktop with a keyring
    return result;
}
