#pragma once

#include "QmlSingleton.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class QQmlEngine;
class QJSEngine;

// Holds the theme mode (0 follow the system, 1 light, 2 dark), persists it under "theme_mode"
// and switches the whole window live. Dark until the stored mode has been read.
class ThemeManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int themeMode READ themeMode NOTIFY themeChanged)
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY themeChanged)
public:
    enum Mode { System = 0, Light = 1, Dark = 2 };
    Q_ENUM(Mode)

    explicit ThemeManager(QObject* parent);
    static ThemeManager* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<ThemeManager>(); }

    int themeMode() const { return m_mode; }
    bool isDarkMode() const;

    // Registration hook: starts reading the stored mode.
    void onInit();
    QCoro::Task<> setThemeMode(int mode);

    // The operating system's preference (Qt 6.4 has no colour-scheme hint: the palette tells).
    static bool systemPrefersDark();

Q_SIGNALS:
    void themeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> _loadThemeMode();
    void apply(int mode);

    int m_mode = Dark;
};
