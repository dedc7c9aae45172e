#include "ColorUtils.h"

#include "ServiceRegistry.h"
#include "ThemeManager.h"

#include <QEvent>
#include <QGuiApplication>

namespace {
// Asks the registry on each call instead of keeping a pointer, so a manager registered later is
// picked up; nullptr means there is none yet.
ThemeManager* _themeManager() {
    return ServiceRegistry::has<ThemeManager>() ? ServiceRegistry::find<ThemeManager>() : nullptr;
}
// The arguments go dark first, then light, throughout. fromRgba reads the top byte as alpha, so a
// literal needs its leading 0xFF to be opaque.
QColor pick(QRgb dark, QRgb light) { return QColor::fromRgba(ColorUtils::isDark() ? dark : light); }
// Both arguments are evaluated before the choice is made. That is harmless with a nested
// priColor(): it resolves for the current mode, and so does the argument picked here.
QColor pick(const QColor& dark, const QColor& light) { return ColorUtils::isDark() ? dark : light; }
// Makes a literal a QColor with its alpha kept, so that it can be paired with a computed colour in
// the second pick.
QColor hex(QRgb rgba) { return QColor::fromRgba(rgba); }
// The same colour as the views' Qt.rgba(r, g, b, a).
QColor rgbaF(float r, float g, float b, float a) { return QColor::fromRgbF(r, g, b, a); }
// Works on its own copy and replaces the alpha rather than scaling it: 0.20 gives 20% opacity
// whatever the input had.
QColor withAlpha(QColor color, float alpha) {
    color.setAlphaF(alpha);
    return color;
}
} // namespace

ColorUtils::ColorUtils(QObject* parent) : QObject(parent) {
    if (ThemeManager* manager = _themeManager())
        connect(manager, &ThemeManager::themeChanged, this, &ColorUtils::changed);
    qGuiApp->installEventFilter(this);
}

// The system's palette decides the colours in system mode, and where no theme manager is.
bool ColorUtils::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}

// The manager's setting takes precedence; the system's preference counts only while no manager is
// registered.
bool ColorUtils::isDark() {
    if (ThemeManager* manager = _themeManager()) return manager->isDarkMode();
    return ThemeManager::systemPrefersDark();
}

QColor ColorUtils::fontColor() { return pick(0xFFE0E6ED, 0xFF303D49); }
QColor ColorUtils::secondaryFontColor() { return pick(0xFFB8BCC4, 0xFF6B7280); }
QColor ColorUtils::bgColor() { return pick(0xFF0A0E1A, 0xFFF6F8FA); }
QColor ColorUtils::surfaceColor() { return pick(0xFF2F3F59, 0xFFFFFFFF); }
QColor ColorUtils::priColor() { return pick(0xFF49BBD3, 0xFF4384C5); }
QColor ColorUtils::secondaryColor() { return pick(0xFF4A90E2, 0xFF6C7B7F); }
QColor ColorUtils::dividerColor() { return pick(0xFF2A3441, 0xFFE5E5E5); }
QColor ColorUtils::borderColor() { return pick(0xFF374151, 0xFFD1D5DB); }
QColor ColorUtils::successColor() { return pick(0xFF4CAF50, 0xFF2E7D32); }
QColor ColorUtils::errorColor() { return pick(0xFFF44336, 0xFFC62828); }
QColor ColorUtils::warningColor() { return pick(0xFFDC9731, 0xFFFF6E40); }
// Black in both modes, with alpha out of 255: 77 is about 30% and 26 about 10%.
QColor ColorUtils::shadowColor() { return pick(qRgba(0, 0, 0, 77), qRgba(0, 0, 0, 26)); }

QColor ColorUtils::noticeCardColor() { return pick(hex(0xFF1E2B40), hex(0xFFFFFFFF)); }
QColor ColorUtils::nodeCardColor() { return pick(hex(0xFF152033), hex(0xFFFFFFFF)); }
QColor ColorUtils::nodeCardBorderColor() { return pick(rgbaF(1, 1, 1, 0.07), rgbaF(0, 0, 0, 0.06)); }
// In dark mode this is 0xFF49BBD3 at 20% opacity, in light mode 0xFF4384C5 at 10%, because
// priColor changes along with the alpha.
QColor ColorUtils::nodeSelectedGlowColor() { return pick(withAlpha(priColor(), 0.20), withAlpha(priColor(), 0.10)); }
QColor ColorUtils::autoSelectedGlowColor() { return pick(withAlpha(priColor(), 0.22), withAlpha(priColor(), 0.12)); }
QColor ColorUtils::flagRingColor() { return pick(rgbaF(1, 1, 1, 0.12), rgbaF(0, 0, 0, 0.08)); }
QColor ColorUtils::badgeColor() { return pick(withAlpha(successColor(), 0.18), withAlpha(successColor(), 0.12)); }
QColor ColorUtils::badgeSelectedColor() { return pick(withAlpha(priColor(), 0.18), withAlpha(priColor(), 0.12)); }
QColor ColorUtils::signalBarIdleColor() { return pick(rgbaF(1, 1, 1, 0.16), rgbaF(0, 0, 0, 0.12)); }
QColor ColorUtils::headerBorderColor() { return pick(rgbaF(1, 1, 1, 0.08), rgbaF(0, 0, 0, 0.08)); }
QColor ColorUtils::onlineBadgeColor() { return pick(withAlpha(successColor(), 0.12), withAlpha(successColor(), 0.08)); }
QColor ColorUtils::onlineBadgeBorderColor() { return pick(withAlpha(successColor(), 0.35), withAlpha(successColor(), 0.25)); }
// White in both modes; only the opacity differs, from a faint 5% to a nearly solid 85%.
QColor ColorUtils::inputFillColor() { return pick(rgbaF(1, 1, 1, 0.05), rgbaF(1, 1, 1, 0.85)); }
QColor ColorUtils::radioOffColor() { return pick(hex(0xFF3A4A63), hex(0xFFD1D5DB)); }
// Runs against the page colours: white in dark mode, black in light mode.
QColor ColorUtils::homeBackdropColor() { return pick(hex(0xFFFFFFFF), hex(0xFF000000)); }
QColor ColorUtils::connectedButtonEndColor() { return pick(hex(0xFFD8E7F2), hex(0xFFEEF3F8)); }
QColor ColorUtils::downloadSpeedColor() { return pick(hex(0xFF4A90E2), hex(0xFF2F6FD0)); }
QColor ColorUtils::nodeButtonGlowColor() { return pick(withAlpha(priColor(), 0.55), withAlpha(priColor(), 0.35)); }
QColor ColorUtils::nodeButtonColor() { return pick(hex(0xFF1A2740), hex(0xFFFFFFFF)); }
QColor ColorUtils::nodeButtonBorderColor() { return pick(withAlpha(priColor(), 0.45), withAlpha(priColor(), 0.30)); }
QColor ColorUtils::welcomeAccentColor() { return pick(hex(0xFF22D3EE), priColor()); }
// The dark value repeats welcomeAccentColor's literal, so the two must be edited together to stay
// matched; the light value follows priColor by itself.
QColor ColorUtils::welcomeGlowColor() { return pick(withAlpha(hex(0xFF22D3EE), 0.7), withAlpha(priColor(), 0.45)); }
QColor ColorUtils::welcomeCardTopColor() { return pick(hex(0xFF18243F), hex(0xFFFFFFFF)); }
QColor ColorUtils::welcomeCardBottomColor() { return pick(hex(0xFF0D1526), hex(0xFFF2F6FB)); }
QColor ColorUtils::welcomePanelColor() { return pick(rgbaF(1, 1, 1, 0.05), hex(0xFFEEF4FA)); }
QColor ColorUtils::welcomePanelBorderColor() { return pick(rgbaF(1, 1, 1, 0.08), hex(0xFFDDE7F1)); }
QColor ColorUtils::offlineCardColor() { return pick(hex(0xFF2A1419), hex(0xFFFFF5F5)); }
QColor ColorUtils::offlineMessageColor() { return pick(withAlpha(errorColor(), 0.10), withAlpha(errorColor(), 0.06)); }
QColor ColorUtils::bindBadgeColor() { return pick(hex(0xFF14233C), hex(0xFFFFFFFF)); }
QColor ColorUtils::sheetColor() { return pick(hex(0xFF172235), hex(0xFFFFFFFF)); }
QColor ColorUtils::sheetBorderColor() { return pick(rgbaF(1, 1, 1, 0.08), rgbaF(0, 0, 0, 0.06)); }
QColor ColorUtils::regionSelectedColor() { return pick(withAlpha(priColor(), 0.18), withAlpha(priColor(), 0.10)); }
QColor ColorUtils::regionButtonColor() { return pick(rgbaF(1, 1, 1, 0.06), withAlpha(priColor(), 0.08)); }
QColor ColorUtils::regionButtonHoverColor() { return pick(rgbaF(1, 1, 1, 0.12), withAlpha(priColor(), 0.16)); }
QColor ColorUtils::loginBackdropTopColor() { return pick(0xFF13213A, 0xFFE6F0FB); }
QColor ColorUtils::loginBackdropMiddleColor() { return pick(0xFF0D1526, 0xFFF4F8FC); }
QColor ColorUtils::loginBackdropBottomColor() { return pick(0xFF0A0E1A, 0xFFFFFFFF); }
QColor ColorUtils::focusRing() { return pick(0xFFFFD54F, 0xFFC2410C); }
// The dark value equals bgColor's, but the light one is pure white, not the page's 0xFFF6F8FA.
QColor ColorUtils::focusRingHalo() { return pick(0xFF0A0E1A, 0xFFFFFFFF); }

// Has the same values as bgColor but its own literals, so a change to one does not carry over to
// the other. The same holds for themeCard and surfaceColor.
QColor ColorUtils::themePageBackground() { return pick(0xFF0A0E1A, 0xFFF6F8FA); }
// Does not depend on the mode: it is priColor's light value, so in dark mode the two differ.
QColor ColorUtils::themePrimary() { return QColor::fromRgba(0xFF4384C5); }
QColor ColorUtils::themeCard() { return pick(0xFF2F3F59, 0xFFFFFFFF); }
QColor ColorUtils::themeDivider() { return pick(0xFF2A3445, 0xFFE5E5E5); }
QColor ColorUtils::themeAppBarBackground() { return pick(0xFF0A0E1A, 0xFFF6F8FA); }
QColor ColorUtils::themeAppBarForeground() { return pick(0xFFE0E6ED, 0xFF303D49); }
