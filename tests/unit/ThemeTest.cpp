#include "ColorUtils.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "ThemeManager.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

using TestSupport::await;

namespace {
void preferSystemAppearance(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(20, 20, 20) : QColor(250, 250, 250));
    palette.setColor(QPalette::WindowText, dark ? QColor(240, 240, 240) : QColor(10, 10, 10));
    QGuiApplication::setPalette(palette);
}

ThemeManager* registerThemeManager() {
    auto* manager = ServiceRegistry::put(new ThemeManager(nullptr));
    TestSupport::spin(20); // the stored mode is read on a later turn
    return manager;
}
} // namespace

class ThemeStored : public ::testing::TestWithParam<std::pair<qint64, bool>> {};

TEST_P(ThemeStored, StoredModeDecidesTheAppearance) {
    const auto [stored, dark] = GetParam();
    // The system prefers light, so a dark result can come only from the stored value. Mode 0
    // follows the system and is light here; 7 and -1 are no known modes and fall back to dark.
    preferSystemAppearance(false);
    await(SpUtil::setData(QStringLiteral("theme_mode"), stored));
    auto* manager = registerThemeManager();
    EXPECT_EQ(manager->isDarkMode(), dark) << "stored " << stored;
}

INSTANTIATE_TEST_SUITE_P(Modes, ThemeStored,
                         ::testing::Values(std::pair<qint64, bool>{0, false}, std::pair<qint64, bool>{1, false},
                                           std::pair<qint64, bool>{2, true}, std::pair<qint64, bool>{7, true},
                                           std::pair<qint64, bool>{-1, true}),
                         [](const auto& info) {
                             // GoogleTest allows no minus sign in a test name, so -1 becomes
                             // Minus1IsDark.
                             const qint64 stored = info.param.first;
                             return (stored < 0 ? "Minus" + std::to_string(-stored) : std::to_string(stored)) +
                                    (info.param.second ? "IsDark" : "IsLight");
                         });

TEST(Theme, FreshInstallationIsDarkWhateverTheSystemPrefers) {
    preferSystemAppearance(false);
    auto* manager = registerThemeManager();
    EXPECT_TRUE(manager->isDarkMode());
    EXPECT_EQ(ColorUtils::bgColor(), QColor::fromRgba(0xFF0A0E1A));
}

TEST(Theme, SystemModeFollowsTheSystemAndChangesPersistLive) {
    preferSystemAppearance(true);
    auto* manager = registerThemeManager();
    QSignalSpy changed(manager, &ThemeManager::themeChanged);
    await(manager->setThemeMode(ThemeManager::System));
    EXPECT_EQ(ColorUtils::bgColor(), QColor::fromRgba(0xFF0A0E1A));
    // The background was dark before and stays dark, yet the change of mode is still announced,
    // exactly once.
    EXPECT_EQ(changed.count(), 1);
    // The fallback -5 is no mode, so reading 0 proves that the value was written.
    EXPECT_EQ(SpUtil::getData<int>(QStringLiteral("theme_mode"), -5), 0);

    // The palette is still dark, so the light colours show that the chosen mode overrides it.
    await(manager->setThemeMode(ThemeManager::Light));
    EXPECT_EQ(ColorUtils::bgColor(), QColor::fromRgba(0xFFF6F8FA));
    EXPECT_EQ(ColorUtils::themeDivider(), QColor::fromRgba(0xFFE5E5E5));
}

// A change of the system's appearance while the program runs reaches the views in system mode
// only; a chosen mode stays as it is.
TEST(Theme, ASystemAppearanceChangeIsAnnouncedInSystemModeOnly) {
    preferSystemAppearance(false);
    auto* manager = registerThemeManager();
    await(manager->setThemeMode(ThemeManager::System));
    QSignalSpy changed(manager, &ThemeManager::themeChanged);
    preferSystemAppearance(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(manager->isDarkMode());

    await(manager->setThemeMode(ThemeManager::Light));
    changed.clear();
    preferSystemAppearance(false);
    preferSystemAppearance(true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(manager->isDarkMode());
}

// No manager is registered here. The second colour differs after the palette changes, so the
// palette is consulted again on later calls.
TEST(Theme, PaletteWithoutThemeManagerFollowsTheSystem) {
    preferSystemAppearance(false);
    EXPECT_EQ(ColorUtils::fontColor(), QColor::fromRgba(0xFF303D49));
    preferSystemAppearance(true);
    EXPECT_EQ(ColorUtils::fontColor(), QColor::fromRgba(0xFFE0E6ED));
    // The two dark dividers are different values, each used where it is named.
    EXPECT_EQ(ColorUtils::dividerColor(), QColor::fromRgba(0xFF2A3441));
    EXPECT_EQ(ColorUtils::themeDivider(), QColor::fromRgba(0xFF2A3445));
}
