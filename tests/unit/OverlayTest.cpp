/*
 * Overfills the toast history of the registered Overlay and checks that the oldest entries are
 * dropped.
 */
#include "Overlay.h"
#include "ServiceRegistry.h"

#include <gtest/gtest.h>

TEST(Overlay, TheToastHistoryKeepsOnlyTheLatest) {
    Overlay* overlay = ServiceRegistry::find<Overlay>();
    const int shown = 3 * Overlay::kToastHistory;
    for (int i = 0; i < shown; ++i) overlay->showToast(QString::number(i));
    ASSERT_EQ(overlay->toasts().size(), Overlay::kToastHistory);
    // Each text is its own index, so the first one left shows how many were dropped.
    EXPECT_EQ(overlay->toasts().first(), QString::number(shown - Overlay::kToastHistory));
    EXPECT_EQ(overlay->toasts().last(), QString::number(shown - 1));
}
