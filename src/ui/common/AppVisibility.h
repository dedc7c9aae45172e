#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QWindow;

// Whether the main window can be seen at all. Everything that only serves the picture
// (decoration, ripples, shimmer, spinners) binds its `running` to `active`, so a window that
// sits hidden in the tray or minimised costs no CPU.
class AppVisibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    static AppVisibility* instance();
    static AppVisibility* create(QQmlEngine*, QJSEngine*);

    // Follows this window from now on. Without a tracked window the picture counts as seen,
    // so view logic runs the same in tests that have no window.
    void track(QWindow* window);
    bool active() const { return m_active; }

Q_SIGNALS:
    void activeChanged();

private:
    // No default constructor on purpose: QML would build its own instance instead of calling create().
    explicit AppVisibility(QObject* parent) : QObject(parent) {}
    void update();

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_connection;
    bool m_active = true;
};
