#include "SystemTray.h"

#include "AppWindow.h"
#include "Logger.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>


namespace {
void print(const QString& line) {
    Log::info(line);
}
} // namespace

SystemTray::SystemTray(AppWindow* window, QObject* parent) : QObject(parent), m_window(window) {}

QCoro::Task<> SystemTray::initSystemTray() {
    // A desktop without a tray is an ordinary case: told apart without an exception, whose first
    // throw would page in the unwinder's tables for nothing.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        print(QStringLiteral("系统托盘初始化失败: no system tray on this desktop"));
        co_return;
    }
    m_icon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    auto* menu = new QMenu();
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    menu->addAction(QStringLiteral("显示应用"), m_window, &AppWindow::showApp);
    menu->addAction(QStringLiteral("隐藏应用"), m_window, &AppWindow::hideApp);
    menu->addAction(QStringLiteral("退出"), m_window, &AppWindow::exitApp);
    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            print(QStringLiteral("托盘事件: click"));
            m_window->toggleAppVisibility();
            break;
        case QSystemTrayIcon::Context:
            print(QStringLiteral("托盘事件: right-click")); // the attached menu pops up by itself
            break;
        default:
            print(QStringLiteral("托盘事件: other"));
            break;
        }
    });
    m_icon->show();
    print(QStringLiteral("系统托盘初始化成功"));
    co_return;
}
