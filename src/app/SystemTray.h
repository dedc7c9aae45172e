#pragma once

#include <QObject>

#include <QCoroTask>

class AppWindow;
class QSystemTrayIcon;

// The notification-area icon with its three-item menu. A machine without a tray only loses the
// icon: the failure is printed and the program runs on.
class SystemTray : public QObject {
    Q_OBJECT
public:
    explicit SystemTray(AppWindow* window, QObject* parent = nullptr);

    QCoro::Task<> initSystemTray();
    QSystemTrayIcon* icon() const { return m_icon; }

private:
    AppWindow* m_window;
    QSystemTrayIcon* m_icon = nullptr;
};
