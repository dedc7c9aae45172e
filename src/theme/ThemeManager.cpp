/*
 * Turns a stored or requested number into the current mode and tells views to re-read. Both
 * routes, the load started by onInit and setThemeMode, pass through sanitized and end in apply,
 * which emits themeChanged. Palette events emit it too, but only in system mode.
 */
#include "ThemeManager.h"

#include "Logger.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString kThemeModeKey = QStringLiteral("theme_mode");
// Compared as 64 bits before narrowing: 4294967297 becomes Dark, where a cast first would
// typically give 1, Light.
int sanitized(qint64 mode) { return mode < ThemeManager::System || mode > ThemeManager::Dark ? ThemeManager::Dark : int(mode); }
} // namespace

ThemeManager::ThemeManager(QObject* parent) : QObject(parent) {
    // The system preference can change while the program runs; in system mode it shows on the
    // next read, so views are told to re-read.
    qGuiApp->installEventFilter(this);
}

bool ThemeManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && m_mode == System) Q_EMIT themeChanged();
    return QObject::eventFilter(watched, event);
}

bool ThemeManager::systemPrefersDark() {
    const QPalette palette = QGuiApplication::palette();
    // A window darker than its text means dark: lightness 30 under 240 does, equal values do not.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool ThemeManager::isDarkMode() const { return m_mode == Dark || (m_mode == System && systemPrefersDark()); }

void ThemeManager::onInit() { _loadThemeMode(); }

QCoro::Task<> ThemeManager::_loadThemeMode() {
    co_await SpUtil::getInstance();
    apply(sanitized(SpUtil::getData<qint64>(kThemeModeKey, Dark)));
}

QCoro::Task<> ThemeManager::setThemeMode(int mode) {
    mode = sanitized(mode);
    // Set before the wait, so reads during the write already see the new mode; themeChanged
    // follows once it ends.
    m_mode = mode;
    co_await SpUtil::setData(kThemeModeKey, mode);
    apply(mode);
}

void ThemeManager::apply(int mode) {
    m_mode = mode;
    Log::debug(QStringLiteral("theme mode %1, dark %2").arg(mode).arg(isDarkMode()));
    Q_EMIT themeChanged();
}
