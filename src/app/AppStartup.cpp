#include "AppStartup.h"

#include "ApiHostProvider.h"
#include "AppFonts.h"
#include "AppNotificationController.h"
#include "AppStatsController.h"
#include "AppWindow.h"
#include "AutomationChannel.h"
#include "CoreService.h"
#include "ConsentDialog.h"
#include "GeoDetector.h"
#include "GlobalService.h"
#include "Logger.h"
#include "LogsInterceptors.h"
#include "ProxyNodeController.h"
#include "RegionDecision.h"
#include "ServiceRegistry.h"
#include "SingBoxServicePc.h"
#include "SingleInstance.h"
#include "SpUtil.h"
#include "StartupGate.h"
#include "SystemTray.h"
#include "ThemeManager.h"
#include "UserController.h"
#include "WindowControl.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QQmlComponent>
#include <QTimer>

#include <QCoroSignal>

#include <optional>

namespace {

// Compiles every QML file of the module and reports the errors the engine raised meanwhile.
int checkQmlTree(AppWindow* window, int warningsSeen) {
    int errors = warningsSeen;
    QDirIterator it(QStringLiteral(":/Quillnet"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QQmlComponent component(window->engine(), QUrl(QStringLiteral("qrc") + path));
        ++files;
        if (component.isError()) {
            errors += int(component.errors().size());
            for (const auto& e : component.errors()) Log::error(QStringLiteral("self-test: ") + e.toString());
        }
    }
    Log::info(QStringLiteral("self-test: %1 QML files, %2 errors").arg(files).arg(errors));
    return errors;
}

// Ends the event loop with `code` as soon as it runs. Start-up can end before exec() has begun,
// when exit() alone does nothing: the process would stay, windowless, holding the instance name.
void quit(int code) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

// The work start-up leaves to run behind the gate: the backend's address, the stored session
// or a device sign-in, the configuration warm-up, the supervisor's set-up and the stranded-proxy
// check. It begins once `homeDrawn` has ended: on a machine with few cores the helper processes
// and replies it brings would otherwise share the processor with the home page's first frame.
// Opens the gate when it has ended; a failure ends the program, as a failure of any other
// start-up step does.
QCoro::Task<> openGateAfter(QCoro::Task<> homeDrawn, UserController* user, QCoro::Task<GlobalService*> supervisor) {
    try {
        co_await std::move(homeDrawn);
        GeoDetector::detect(); // not awaited: its answer is cached for the region decision
        // A desktop proxy setting stranded by a run that died with its core is put back before a
        // connection can start.
        std::optional<QCoro::Task<>> strandedProxy;
        if (auto* core = qobject_cast<SingBoxServicePc*>(ServiceRegistry::find<GlobalService>()->coreService()))
            strandedProxy.emplace(core->putBackStrandedDesktopProxy());
        co_await ApiHostProvider::init();
        co_await user->init();
        // Without a stored session, init has started a device sign-in.
        if (user->signingInAsDevice()) co_await qCoro(user, &UserController::deviceSignInEnded);
        ServiceRegistry::find<ProxyNodeController>()->warmUp(); // not awaited: it fills the cache
        co_await std::move(supervisor);
        if (strandedProxy) co_await std::move(*strandedProxy);
    } catch (const std::exception& e) {
        Log::error(QStringLiteral("start-up failed, quitting: ") + Log::describe(e));
        quit(1);
        co_return;
    }
    ServiceRegistry::find<StartupGate>()->open();
}

} // namespace

namespace AppStartup {

void installHooks() {
    const auto session = [] { return ServiceRegistry::has<UserController>() ? ServiceRegistry::find<UserController>() : nullptr; };
    LogsInterceptors::setSessionHooks({
        .currentToken = [session] { return session() ? session()->authorization() : QString(); },
        .forcedSignOut = [session] { if (session()) session()->limitLogin(); },
    });
    RegionDecision::setAccountSource([session] { return session() ? session()->userInfo().source : QString(); });
    CoreService::setFactory([](QObject* parent) -> CoreService* {
        auto* supervisor = new SingBoxServicePc(parent);
        supervisor->init(); // not awaited: it finishes long before anyone can connect
        return supervisor;
    });
    SingBoxServicePc::setConfigSource([] { return ServiceRegistry::find<ProxyNodeController>()->generatorGlobalPerConfigV2(); });
}

QCoro::Task<> initAppService(QCoro::Task<> homeDrawn) {
    installHooks();
    ServiceRegistry::find<StartupGate>()->close();
    co_await SpUtil::getInstance();
    // Every service is entered at once, so the home page can be drawn; the work that needs the
    // network runs on behind the gate. The backend client reads the session token from the
    // registered controller.
    auto* userController = ServiceRegistry::put(new UserController(qApp));
    auto* global = ServiceRegistry::put(new GlobalService(qApp));
    // Not awaited: the answer is cached for the region decision.
    QObject::connect(global, &GlobalService::networkChanged, global, [] { GeoDetector::detect(); });
    QCoro::Task<GlobalService*> supervisorReady = global->init();
    ServiceRegistry::put(new ProxyNodeController(qApp));
    ServiceRegistry::put(new AppStatsController(qApp));
    ServiceRegistry::put(new ThemeManager(qApp));
    ServiceRegistry::putLazy<AppNotificationController>([] { return new AppNotificationController(qApp); });
    openGateAfter(std::move(homeDrawn), userController, std::move(supervisorReady)); // not awaited
}

QCoro::Task<> initAppService() {
    co_await initAppService([]() -> QCoro::Task<> { co_return; }());
}

QCoro::Task<> run(AppWindow* window, SystemTray* tray, bool selfTest) {
    auto warnings = std::make_shared<int>(0);
    QObject::connect(window->engine(), &QQmlEngine::warnings, window, [warnings](const QList<QQmlError>& list) {
        *warnings += int(list.size());
    });
    ServiceRegistry::put<WindowControl>(window);
    // One client per user: a second start brings the running window forward and leaves.
    const QString instanceName = SingleInstance::serverName();
    if (co_await SingleInstance::handOffToRunning(instanceName)) {
        quit(0);
        co_return;
    }
    auto* instance = new SingleInstance(window);
    instance->listen(instanceName);
    QObject::connect(instance, &SingleInstance::activationRequested, window, &AppWindow::showApp);
    try {
        // Before the window exists: a font registered later makes the window flush every font
        // cache and lay out every text again in its next frame, the home page's first.
        AppFonts::load();
        window->setWindow();
        AutomationChannel::openIfRequested(window);
        co_await initAppService(window->rootShown());
        window->showMainApp();
        ConsentDialog::scheduleConsentCheck(window->window());
        // The icon (a search through the desktop's icon theme) and the tray wait for the home
        // page's first frame.
        co_await window->rootShown();
        AppWindow::chooseIcon();
        co_await tray->initSystemTray();
    } catch (const std::exception& e) {
        Log::error(QStringLiteral("start-up failed, quitting: ") + Log::describe(e));
        quit(1);
        co_return;
    }
    if (!selfTest) co_return;
    // Let the root view settle for a moment so errors of its first frames are counted too.
    QTimer::singleShot(1500, window, [window, warnings] {
        QCoreApplication::exit(checkQmlTree(window, *warnings) == 0 ? 0 : 1);
    });
}

} // namespace AppStartup
