#include "ImageMark.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
void writePicture(const QString& path, int side) {
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(QColor(side, 0, 0));
    ASSERT_TRUE(picture.save(path));
}
} // namespace

// The double-size file serves only where the picture is drawn larger than the plain one.
TEST(ArtworkFiles, TheDoubleSizeFileServesOnlyLargerPictures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writePicture(dir.filePath(QStringLiteral("globe.png")), 10);
    writePicture(dir.filePath(QStringLiteral("globe@2x.png")), 20);
    writePicture(dir.filePath(QStringLiteral("single.png")), 10);

    struct Case {
        const char* file;
        QSize wanted;
        int side;
    };
    for (const Case& c : {Case{"globe.png", {}, 10}, Case{"globe.png", {10, 10}, 10}, Case{"globe.png", {8, 8}, 10},
                          Case{"globe.png", {15, 15}, 20}, Case{"globe.png", {10, 11}, 20},
                          Case{"single.png", {15, 15}, 10}}) {
        const QImage read = ImageMark::readRaster(dir.filePath(QString::fromLatin1(c.file)), c.wanted);
        EXPECT_EQ(read.width(), c.side) << c.file << " wanted " << c.wanted.width() << "x" << c.wanted.height();
    }
    // A file whose suffix names no picture format reads as nothing rather than being guessed.
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("single.png")), dir.filePath(QStringLiteral("single.txt"))));
    EXPECT_TRUE(ImageMark::readRaster(dir.filePath(QStringLiteral("single.txt"))).isNull());
}
