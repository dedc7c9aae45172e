#pragma once

#include "QmlSingleton.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The palette. Every colour follows the appearance rule at the moment it is read: dark when
// the theme mode is dark, or system with a dark system preference; without a registered
// ThemeManager the system preference alone decides. Views bind to the QML singleton "Colors",
// which re-notifies every colour when the appearance changes.
class ColorUtils : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_NAMED_ELEMENT(Colors)
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor fontColor READ fontColor NOTIFY changed)
    Q_PROPERTY(QColor secondaryFontColor READ secondaryFontColor NOTIFY changed)
    Q_PROPERTY(QColor bgColor READ bgColor NOTIFY changed)
    Q_PROPERTY(QColor surfaceColor READ surfaceColor NOTIFY changed)
    Q_PROPERTY(QColor priColor READ priColor NOTIFY changed)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor NOTIFY changed)
    Q_PROPERTY(QColor dividerColor READ dividerColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor successColor READ successColor NOTIFY changed)
    Q_PROPERTY(QColor errorColor READ errorColor NOTIFY changed)
    Q_PROPERTY(QColor warningColor READ warningColor NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY changed)
    // The toolkit theme of each appearance.
    Q_PROPERTY(QColor themePageBackground READ themePageBackground NOTIFY changed)
    Q_PROPERTY(QColor themePrimary READ themePrimary CONSTANT)
    Q_PROPERTY(QColor themeCard READ themeCard NOTIFY changed)
    Q_PROPERTY(QColor themeDivider READ themeDivider NOTIFY changed)
    Q_PROPERTY(QColor themeAppBarBackground READ themeAppBarBackground NOTIFY changed)
    Q_PROPERTY(QColor themeAppBarForeground READ themeAppBarForeground NOTIFY changed)
public:
    static constexpr bool kCreatedOnFirstUse = true;
    explicit ColorUtils(QObject* parent);
    static ColorUtils* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<ColorUtils>(); }

    static bool isDark();
    static QColor fontColor();
    static QColor secondaryFontColor();
    static QColor bgColor();
    static QColor surfaceColor();
    static QColor priColor();
    static QColor secondaryColor();
    static QColor dividerColor();
    static QColor borderColor();
    static QColor successColor();
    static QColor errorColor();
    static QColor warningColor();
    static QColor shadowColor();

    static QColor themePageBackground();
    static QColor themePrimary();
    static QColor themeCard();
    static QColor themeDivider();
    static QColor themeAppBarBackground();
    static QColor themeAppBarForeground();

Q_SIGNALS:
    void changed();
};
