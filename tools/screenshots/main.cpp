// Renders every screen of the client, in the dark and the light theme, to PNG files.
// Usage: quillnet-screenshots OUTDIR [scene-name-filter]
#include "AppFonts.h"
#include "AppStartup.h"
#include "AppWindow.h"
#include "Async.h"
#include "Logger.h"
#include "Scenes.h"
#include "ServiceRegistry.h"
#include "StartupGate.h"
#include "SystemTray.h"
#include "ThemeManager.h"

#include <QApplication>
#include <QDir>
#include <QQmlExtensionPlugin>
#include <QTimer>

#include <QCoroTimer>

#include <cstdio>

// Refers to the statically linked QML plugin by name, since the linker could otherwise drop it and
// its types would not be registered.
Q_IMPORT_QML_PLUGIN(QuillnetPlugin)

namespace {

// A fixed pause that leaves the event loop running, so animations and bindings can proceed before
// a grab.
QCoro::Task<> settle() { co_await QCoro::sleepFor(std::chrono::milliseconds(700)); }

// The strings are taken by value because this coroutine outlives the call that starts it.
QCoro::Task<> render(AppWindow* window, QString outDir, QString filter) {
    window->setWindow();
    co_await AppStartup::initAppService();
    co_await ServiceRegistry::find<StartupGate>()->opened(); // the account screens show the session
    window->showMainApp();
    co_await settle();
    auto* theme = ServiceRegistry::find<ThemeManager>();
    int written = 0;
    for (const auto& [modeName, mode] : {std::pair{QStringLiteral("dark"), int(ThemeManager::Dark)},
                                         std::pair{QStringLiteral("light"), int(ThemeManager::Light)}}) {
        co_await theme->setThemeMode(mode);
        for (const Scene& scene : allScenes()) {
            // A case-sensitive substring match: "change-proxy" picks both change-proxy-region and
            // change-proxy-auto.
            if (!filter.isEmpty() && !scene.name.contains(filter)) continue;
            co_await scene.enter(window);
            co_await settle();
            // The theme suffix keeps the two passes apart, as in change-proxy-auto-dark.png and
            // change-proxy-auto-light.png.
            const QString file = QDir(outDir).filePath(scene.name + QLatin1Char('-') + modeName + QStringLiteral(".png"));
            if (window->window()->grabWindow().save(file)) {
                ++written;
                std::printf("%s\n", qPrintable(file));
            } else {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            }
            co_await scene.leave(window);
            co_await settle();
        }
    }
    // One saved picture is enough for status 0; a filter that matches no scene ends with 1. The
    // waits above mean the event loop is already running here, which exit() needs to have an
    // effect.
    QCoreApplication::exit(written > 0 ? 0 : 1);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [filter]\n", argv[0]);
        return 2;
    }
    // On a (virtual) display the pictures come from the same renderer the program uses.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set before it.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillnet"));
    QApplication::setApplicationName(QStringLiteral("Quillnet"));
    AppFonts::load();
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    AppWindow window;
    // Runs to its first suspension and returns; exec() then drives the rest, while `window` stays
    // alive on this stack frame.
    render(&window, outDir, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    return QApplication::exec();
}
