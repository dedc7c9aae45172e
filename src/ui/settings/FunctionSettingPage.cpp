/*
 * Backs a settings page with two switches read from the preference store at construction, a region
 * loaded once QML has completed the object, and a theme menu built anew on each read. Setters
 * change the member and announce it before they store it, so the view follows the page and not the
 * store. The region picker and the folder opening can outlast the page, so both hold a QPointer to
 * it and check that before touching a member.
 */
#include "FunctionSettingPage.h"

#include "CacheUtils.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "LogPage.h"
#include "Logger.h"
#include "Navigator.h"
#include "Overlay.h"
#include "RegionModal.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "ThemeManager.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <utility>

const QString FunctionSettingPage::kPageName = QStringLiteral("FunctionSettingPage");
const QString FunctionSettingPage::kNetProtectKey = QStringLiteral("net_protect");
const QString FunctionSettingPage::kAdsProtectKey = QStringLiteral("ads_protect");

namespace {
constexpr int kOn = 1;
constexpr int kOff = 2;

// A key that was never stored reads as on, because kOn is the default. A stored value other than
// 1, not just 2, reads as off.
bool readSwitch(const QString& key) { return SpUtil::getData<int>(key, kOn) == kOn; }

void storeSwitch(const QString& key, bool on) {
    // Nothing else reads these keys, so the page shows the new position without waiting.
    SpUtil::setData(key, on ? kOn : kOff);
}
} // namespace

FunctionSettingPage::FunctionSettingPage(QObject* parent)
    : QObject(parent), m_netProtect(readSwitch(kNetProtectKey)), m_adsProtect(readSwitch(kAdsProtectKey)) {
    // The check lets the page exist without a ThemeManager; themeEntries() then highlights
    // nothing.
    if (ServiceRegistry::has<ThemeManager>())
        connect(ServiceRegistry::find<ThemeManager>(), &ThemeManager::themeChanged, this, &FunctionSettingPage::themeEntriesChanged);
}

void FunctionSettingPage::loadSelectedRegionFromCache() {
    // The comparison below is exact, so a stored "ab" has to become "AB" before it can match a
    // model's code.
    const QString stored = CacheUtils::loadSelectedRegion().toUpper();
    for (const RegionModel& model : RegionModel::all()) {
        if (model.code != stored) continue;
        m_region = model;
        Q_EMIT regionChanged();
        return;
    }
    // Reached only without a match: m_region keeps its value and no signal goes out.
    Log::info(QStringLiteral("settings: stored region ") + stored + QStringLiteral(" is none of the choices"));
}

void FunctionSettingPage::onRegionChanged(const RegionModel& region) {
    m_region = region;
    Q_EMIT regionChanged();
    CacheUtils::saveSelectedRegion(region.code);
}

void FunctionSettingPage::handlerChooseRegion() {
    QPointer self(this);
    RegionModal::show(
        [self](const RegionModel& region) {
            // When the page is gone by the time the picker answers, the choice is dropped and not
            // saved either.
            if (self) self->onRegionChanged(region);
        },
        m_region);
}

void FunctionSettingPage::handlerOpenDevices() { ServiceRegistry::find<Navigator>()->push(DevicePage::kPageName); }

void FunctionSettingPage::handlerOpenLogs() { ServiceRegistry::find<Navigator>()->push(LogPage::kPageName); }

QCoro::Task<> FunctionSettingPage::openLogDirectory() {
    // exchange() sets the flag and returns its old value: the first call sees false and goes on, a
    // second one during the await sees true and leaves.
    if (std::exchange(m_openingFolder, true)) co_return;
    QPointer self(this);
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString working = QDir(support).filePath(QStringLiteral("Working"));
    const QString folder = QDir(working).exists() ? working : support;
    // Stands when there is no data location. Otherwise the await replaces it, and an empty text
    // then means success.
    QString failure = QStringLiteral("no data folder");
    if (!support.isEmpty()) {
        failure = co_await Dialogs::openExternalUrl(QUrl::fromLocalFile(folder));
    }
    // From here on only locals are read, so a failure is still reported after the page has been
    // destroyed.
    if (self) m_openingFolder = false;
    if (failure.isEmpty()) co_return;
    const QString what = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), failure);
    Log::warning(QStringLiteral("log folder not opened: ") + what);
    showToast(QStringLiteral("Failed to open directory: ") + what, Overlay::Error);
}

void FunctionSettingPage::handlerThemeMode(int mode) { ServiceRegistry::find<ThemeManager>()->setThemeMode(mode); }

void FunctionSettingPage::setNetProtect(bool on) {
    // Writing the value already held ends here, with no signal and no store write.
    if (on == m_netProtect) return;
    m_netProtect = on;
    Q_EMIT netProtectChanged();
    storeSwitch(kNetProtectKey, on);
}

void FunctionSettingPage::setAdsProtect(bool on) {
    if (on == m_adsProtect) return;
    m_adsProtect = on;
    Q_EMIT adsProtectChanged();
    storeSwitch(kAdsProtectKey, on);
}

QVariantList FunctionSettingPage::themeEntries() const {
    const bool systemMode = ServiceRegistry::has<ThemeManager>() && ServiceRegistry::find<ThemeManager>()->themeMode() == ThemeManager::System;
    const auto entry = [](const QString& title, const QString& icon, int mode, bool highlighted) {
        return QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("icon"), icon},
                           {QStringLiteral("mode"), mode}, {QStringLiteral("highlighted"), highlighted}};
    };
    return {entry(QStringLiteral("跟随系统"), QStringLiteral("brightness_auto"), ThemeManager::System, systemMode),
            entry(QStringLiteral("浅色模式"), QStringLiteral("light_mode"), ThemeManager::Light, false),
            entry(QStringLiteral("深色模式"), QStringLiteral("dark_mode"), ThemeManager::Dark, false)};
}
