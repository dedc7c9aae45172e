#include "AppWindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The installation offers the icon up to 512 px in the hicolor theme; the windows and the tray
// keep it at the small sizes only, each the installed picture for that size, and the built-in
// one scaled where a size is missing.
TEST(WindowIcon, TheInstalledIconIsKeptAtSmallSizesOnly) {
    const QList<int> small(std::begin(AppWindow::kIconSides), std::end(AppWindow::kIconSides));
    const QDir hicolor(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/icons/hicolor"));
    // Green at the small sizes but 24 px, red at the large ones.
    for (const int side : small + QList<int>{256, 512}) {
        if (side == 24) continue;
        const QString directory = QStringLiteral("%1x%1/apps").arg(side);
        ASSERT_TRUE(hicolor.mkpath(directory));
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(side <= 128 ? Qt::green : Qt::red);
        ASSERT_TRUE(image.save(hicolor.filePath(directory + QStringLiteral("/net.quillnet.IconTest.png"))));
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("net.quillnet.IconTest"));

    AppWindow::chooseIcon();

    const QIcon icon = QApplication::windowIcon();
    QList<int> kept;
    for (const QSize& size : icon.availableSizes()) {
        kept << size.width();
        const QColor middle = icon.pixmap(size).toImage().pixelColor(size.width() / 2, size.height() / 2);
        if (size.width() == 24)
            EXPECT_NE(middle, QColor(Qt::green)) << "the built-in picture where the size is missing";
        else
            EXPECT_EQ(middle, QColor(Qt::green)) << size.width();
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, small);
}
