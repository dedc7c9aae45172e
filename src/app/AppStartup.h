#pragma once

#include <QCoroTask>

class AppWindow;
class SystemTray;

namespace AppStartup {

// Loads the preference store and fills the service registry in its fixed order.
QCoro::Task<> initAppService();

// The whole start-up: window, tray, services, root view. With `selfTest` the QML tree is then
// checked and the program exits with 0, or 1 when any QML error was seen.
QCoro::Task<> run(AppWindow* window, SystemTray* tray, bool selfTest);

} // namespace AppStartup
