#pragma once

#include <QCoroTask>

class AppWindow;
class SystemTray;

namespace AppStartup {

// Connects the lower layers to the higher ones they may not name: the backend client to the
// session, the region decision to the account, the core supervisor to its factory and to the
// configuration. The hooks find their services in the registry when called, so they can be set
// before the services exist. Every process that runs the client's parts calls this first.
void installHooks();

// Loads the preference store and fills the service registry in its fixed order. Returns once
// every service is entered; the work that follows (the region lookup, the backend's address,
// the session or a device sign-in, the configuration warm-up, the core supervisor's set-up, the
// stranded-proxy check) begins when `homeDrawn` has ended and goes on behind the start-up gate,
// which opens when it has ended.
QCoro::Task<> initAppService(QCoro::Task<> homeDrawn);
// The same with that work beginning at once, for programs that draw no home page first.
QCoro::Task<> initAppService();

// The whole start-up: window, tray, services, root view. With `selfTest` the QML tree is then
// checked and the program exits with 0, or 1 when any QML error was seen.
QCoro::Task<> run(AppWindow* window, SystemTray* tray, bool selfTest);

} // namespace AppStartup
