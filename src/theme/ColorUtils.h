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
    // Roles of single screens.
    Q_PROPERTY(QColor noticeCardColor READ noticeCardColor NOTIFY changed)
    Q_PROPERTY(QColor nodeCardColor READ nodeCardColor NOTIFY changed)
    Q_PROPERTY(QColor nodeCardBorderColor READ nodeCardBorderColor NOTIFY changed)
    Q_PROPERTY(QColor nodeSelectedGlowColor READ nodeSelectedGlowColor NOTIFY changed)
    Q_PROPERTY(QColor autoSelectedGlowColor READ autoSelectedGlowColor NOTIFY changed)
    Q_PROPERTY(QColor flagRingColor READ flagRingColor NOTIFY changed)
    Q_PROPERTY(QColor badgeColor READ badgeColor NOTIFY changed)
    Q_PROPERTY(QColor badgeSelectedColor READ badgeSelectedColor NOTIFY changed)
    Q_PROPERTY(QColor signalBarIdleColor READ signalBarIdleColor NOTIFY changed)
    Q_PROPERTY(QColor headerBorderColor READ headerBorderColor NOTIFY changed)
    Q_PROPERTY(QColor onlineBadgeColor READ onlineBadgeColor NOTIFY changed)
    Q_PROPERTY(QColor onlineBadgeBorderColor READ onlineBadgeBorderColor NOTIFY changed)
    Q_PROPERTY(QColor inputFillColor READ inputFillColor NOTIFY changed)
    Q_PROPERTY(QColor radioOffColor READ radioOffColor NOTIFY changed)
    Q_PROPERTY(QColor homeBackdropColor READ homeBackdropColor NOTIFY changed)
    Q_PROPERTY(QColor connectedButtonEndColor READ connectedButtonEndColor NOTIFY changed)
    Q_PROPERTY(QColor downloadSpeedColor READ downloadSpeedColor NOTIFY changed)
    Q_PROPERTY(QColor nodeButtonGlowColor READ nodeButtonGlowColor NOTIFY changed)
    Q_PROPERTY(QColor nodeButtonColor READ nodeButtonColor NOTIFY changed)
    Q_PROPERTY(QColor nodeButtonBorderColor READ nodeButtonBorderColor NOTIFY changed)
    Q_PROPERTY(QColor welcomeAccentColor READ welcomeAccentColor NOTIFY changed)
    Q_PROPERTY(QColor welcomeGlowColor READ welcomeGlowColor NOTIFY changed)
    Q_PROPERTY(QColor welcomeCardTopColor READ welcomeCardTopColor NOTIFY changed)
    Q_PROPERTY(QColor welcomeCardBottomColor READ welcomeCardBottomColor NOTIFY changed)
    Q_PROPERTY(QColor welcomePanelColor READ welcomePanelColor NOTIFY changed)
    Q_PROPERTY(QColor welcomePanelBorderColor READ welcomePanelBorderColor NOTIFY changed)
    Q_PROPERTY(QColor offlineCardColor READ offlineCardColor NOTIFY changed)
    Q_PROPERTY(QColor offlineMessageColor READ offlineMessageColor NOTIFY changed)
    Q_PROPERTY(QColor bindBadgeColor READ bindBadgeColor NOTIFY changed)
    Q_PROPERTY(QColor sheetColor READ sheetColor NOTIFY changed)
    Q_PROPERTY(QColor sheetBorderColor READ sheetBorderColor NOTIFY changed)
    Q_PROPERTY(QColor regionSelectedColor READ regionSelectedColor NOTIFY changed)
    Q_PROPERTY(QColor regionButtonColor READ regionButtonColor NOTIFY changed)
    Q_PROPERTY(QColor regionButtonHoverColor READ regionButtonHoverColor NOTIFY changed)
    Q_PROPERTY(QColor loginBackdropTopColor READ loginBackdropTopColor NOTIFY changed)
    Q_PROPERTY(QColor loginBackdropMiddleColor READ loginBackdropMiddleColor NOTIFY changed)
    Q_PROPERTY(QColor loginBackdropBottomColor READ loginBackdropBottomColor NOTIFY changed)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed)
    Q_PROPERTY(QColor focusRingHalo READ focusRingHalo NOTIFY changed)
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

    // The log viewer's copied notice.
    static QColor noticeCardColor();
    // A row of the node page; opaque, so the watermark never shows through.
    static QColor nodeCardColor();
    static QColor nodeCardBorderColor();
    // Where a chosen region row's tint begins.
    static QColor nodeSelectedGlowColor();
    // The same for the automatic row.
    static QColor autoSelectedGlowColor();
    // Round a region's flag.
    static QColor flagRingColor();
    // A region's small label.
    static QColor badgeColor();
    static QColor badgeSelectedColor();
    // A bar the delay figure does not reach.
    static QColor signalBarIdleColor();
    // The node page's header card.
    static QColor headerBorderColor();
    static QColor onlineBadgeColor();
    static QColor onlineBadgeBorderColor();
    // A text field.
    static QColor inputFillColor();
    // An unchosen radio mark.
    static QColor radioOffColor();
    // The home page's map, shown faintly.
    static QColor homeBackdropColor();
    // The connect button's lower edge while connected.
    static QColor connectedButtonEndColor();
    static QColor downloadSpeedColor();
    // The home page's node button.
    static QColor nodeButtonGlowColor();
    static QColor nodeButtonColor();
    static QColor nodeButtonBorderColor();
    // The welcome notice.
    static QColor welcomeAccentColor();
    static QColor welcomeGlowColor();
    static QColor welcomeCardTopColor();
    static QColor welcomeCardBottomColor();
    static QColor welcomePanelColor();
    static QColor welcomePanelBorderColor();
    // The notice of a forced sign-out.
    static QColor offlineCardColor();
    static QColor offlineMessageColor();
    // The bind page's round badge.
    static QColor bindBadgeColor();
    // The region picker.
    static QColor sheetColor();
    static QColor sheetBorderColor();
    static QColor regionSelectedColor();
    // The settings' region button.
    static QColor regionButtonColor();
    static QColor regionButtonHoverColor();
    // The sign-in pages' backdrop, top to bottom.
    static QColor loginBackdropTopColor();
    static QColor loginBackdropMiddleColor();
    static QColor loginBackdropBottomColor();
    // The ring round the control that has the keyboard focus, and the thin line inside it that
    // keeps it apart from a control of a similar colour.
    static QColor focusRing();
    static QColor focusRingHalo();

    static QColor themePageBackground();
    static QColor themePrimary();
    static QColor themeCard();
    static QColor themeDivider();
    static QColor themeAppBarBackground();
    static QColor themeAppBarForeground();

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
