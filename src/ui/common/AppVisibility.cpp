#include "AppVisibility.h"

#include <QJSEngine>
#include <QWindow>

AppVisibility* AppVisibility::instance() {
    static AppVisibility* visibility = new AppVisibility(nullptr);
    return visibility;
}

AppVisibility* AppVisibility::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void AppVisibility::track(QWindow* window) {
    disconnect(m_connection);
    m_window = window;
    if (window) m_connection = connect(window, &QWindow::visibilityChanged, this, &AppVisibility::update);
    update();
}

void AppVisibility::update() {
    bool active = true;
    if (m_window) {
        const auto v = m_window->visibility();
        active = v != QWindow::Hidden && v != QWindow::Minimized;
    }
    if (active == m_active) return;
    m_active = active;
    Q_EMIT activeChanged();
}
