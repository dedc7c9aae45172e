#include "ColorUtils.h"

#include "ServiceRegistry.h"
#include "ThemeManager.h"

#include <QGuiApplication>

namespace {
ThemeManager* _themeManager() {
    return ServiceRegistry::has<ThemeManager>() ? ServiceRegistry::find<ThemeManager>() : nullptr;
}
QColor pick(QRgb dark, QRgb light) { return QColor::fromRgba(ColorUtils::isDark() ? dark : light); }
} // namespace

ColorUtils::ColorUtils(QObject* parent) : QObject(parent) {
    if (ThemeManager* manager = _themeManager())
        connect(manager, &ThemeManager::themeChanged, this, &ColorUtils::changed);
    connect(qGuiApp, &QGuiApplication::paletteChanged, this, &ColorUtils::changed);
}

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
QColor ColorUtils::shadowColor() { return pick(qRgba(0, 0, 0, 77), qRgba(0, 0, 0, 26)); }

QColor ColorUtils::themePageBackground() { return pick(0xFF0A0E1A, 0xFFF6F8FA); }
QColor ColorUtils::themePrimary() { return QColor::fromRgba(0xFF4384C5); }
QColor ColorUtils::themeCard() { return pick(0xFF2F3F59, 0xFFFFFFFF); }
QColor ColorUtils::themeDivider() { return pick(0xFF2A3445, 0xFFE5E5E5); }
QColor ColorUtils::themeAppBarBackground() { return pick(0xFF0A0E1A, 0xFFF6F8FA); }
QColor ColorUtils::themeAppBarForeground() { return pick(0xFFE0E6ED, 0xFF303D49); }
