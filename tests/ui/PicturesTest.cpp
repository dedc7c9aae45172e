#include "FaceDisc.h"
#include "ImageMark.h"
#include "PictureItem.h"
#include "RoundGlow.h"
#include "ShimmerDisc.h"
#include "SoftGlow.h"
#include "TestSupport.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>

#include <cmath>

#include <gtest/gtest.h>

namespace {
// A picture of one colour that counts how often it was rendered.
class CountingPicture : public PictureItem {
public:
    using PictureItem::PictureItem;
    mutable int renders = 0;

protected:
    QImage renderPicture(QSize pixels) const override {
        ++renders;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }
};

// A picture whose first column is red and the rest blue: a sharp edge shows how it is scaled.
class EdgePicture : public PictureItem {
public:
    using PictureItem::PictureItem;
    using PictureItem::setCoarseness;
    mutable QSize rendered;

protected:
    QImage renderPicture(QSize pixels) const override {
        rendered = pixels;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        for (int y = 0; y < pixels.height(); ++y) image.setPixelColor(0, y, Qt::red);
        return image;
    }
};

// A clear picture with a red block from an eighth to a quarter of the way across, both ways.
class FramedPicture : public PictureItem {
public:
    using PictureItem::PictureItem;
    using PictureItem::setCoarseness;

protected:
    bool mayHaveClearMargins() const override { return true; }
    QImage renderPicture(QSize pixels) const override {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(QRect(QPoint(pixels.width() / 8, pixels.height() / 8), QPoint(pixels.width() / 4 - 1, pixels.height() / 4 - 1)), Qt::red);
        return image;
    }
};

class GlowProbe : public SoftGlow {
public:
    mutable QSize rendered;

    QImage renderPicture(QSize pixels) const override {
        rendered = pixels;
        return SoftGlow::renderPicture(pixels);
    }
};

class FaceProbe : public FaceDisc {
public:
    using FaceDisc::renderPicture;
};

class ShimmerProbe : public ShimmerDisc {
public:
    using ShimmerDisc::renderPicture;
};

// `gradient` filling the disc of `size` (its ellipse, where not square), as the painter draws it.
QImage paintedDisc(QSize size, const QGradient& gradient) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(QPointF(), QSizeF(size)));
    return image;
}

// The band as the painter draws it: a linear gradient along the diagonal filling the face.
QImage paintedShimmer(QSize size, qreal position, qreal halfWidth, qreal peak) {
    const QRectF face{QPointF(), QSizeF(size)};
    const qreal half = face.width() / 2 / std::sqrt(2.0);
    const QPointF from = face.center() - QPointF(half, half);
    const QPointF unit(2 * half, 2 * half);
    QLinearGradient gradient(from + unit * (position - halfWidth), from + unit * (position + halfWidth));
    gradient.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, 0));
    gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, float(peak)));
    gradient.setColorAt(1.0, QColor::fromRgbF(1, 1, 1, 0));
    return paintedDisc(size, gradient);
}

// The largest difference of any channel between two pictures of one size.
int worstDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                              std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Sizes `window` and makes it white, with `picture` of `pictureSize` in its top left corner.
void place(QQuickWindow& window, QSize size, QQuickItem& picture, QSizeF pictureSize) {
    window.resize(size);
    window.setColor(Qt::white);
    picture.setParentItem(window.contentItem());
    picture.setSize(pictureSize);
}

// The glow as the painter draws it: a radial gradient filling the disc.
QImage paintedGlow(QSize size, const QColor& color, qreal strength) {
    const auto shade = [&](qreal alpha) {
        QColor c = color;
        c.setAlphaF(float(std::clamp(alpha * strength, 0.0, 1.0)));
        return c;
    };
    QRadialGradient gradient(QPointF(size.width(), size.height()) / 2, std::min(size.width(), size.height()) / 2.0);
    gradient.setColorAt(0.0, shade(0.55));
    gradient.setColorAt(0.45, shade(0.22));
    gradient.setColorAt(1.0, shade(0.0));
    return paintedDisc(size, gradient);
}
} // namespace

// The glow computed per pixel is the radial gradient the painter would fill, within a shade or
// two of rounding, at even and odd sizes and at a strength that saturates the centre.
TEST(Pictures, TheGlowFadesLikeTheRadialGradient) {
    struct Case {
        int side;
        QColor color;
        qreal strength;
    };
    for (const Case& c : {Case{360, QColor(0x49, 0xBB, 0xD3), 0.42}, Case{251, QColor(0x6C, 0x5C, 0xE7), 0.9},
                          Case{9, QColor(0x4A, 0x90, 0xE2), 1.0}, Case{40, QColor(0x22, 0xC5, 0x5E), 2.5}}) {
        GlowProbe glow;
        glow.setColor(c.color);
        glow.setStrength(c.strength);
        const QImage computed = glow.renderPicture(QSize(c.side, c.side));
        const QImage painted = paintedGlow(QSize(c.side, c.side), c.color, c.strength);
        ASSERT_EQ(computed.size(), painted.size());
        EXPECT_LE(worstDifference(computed, painted), 3) << "side " << c.side << ", strength " << c.strength;
    }
}

// The shimmer computed per pixel is the diagonal gradient the painter would fill within the
// round face: in the middle and at both ends of a sweep, at an odd size, for a narrow full band.
// On the face's edge the painter's antialiasing covers a little less of each pixel.
TEST(Pictures, TheShimmerIsTheDiagonalGradientWithinTheFace) {
    struct Case {
        int side;
        qreal position, halfWidth, peak;
    };
    for (const Case& c : {Case{168, 0.5, 0.2, 0.38}, Case{168, -0.1, 0.2, 0.38}, Case{168, 1.15, 0.2, 0.38},
                          Case{41, 0.3, 0.2, 0.38}, Case{128, 0.7, 0.05, 1.0}}) {
        ShimmerProbe shimmer;
        shimmer.setPosition(c.position);
        shimmer.setHalfWidth(c.halfWidth);
        shimmer.setPeak(c.peak);
        const QImage computed = shimmer.renderPicture(QSize(c.side, c.side));
        const QImage painted = paintedShimmer(QSize(c.side, c.side), c.position, c.halfWidth, c.peak);
        ASSERT_EQ(computed.size(), painted.size());
        int inner = 0, edge = 0;
        const qreal r = c.side / 2.0;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                const int d = std::abs(qAlpha(computed.pixel(x, y)) - qAlpha(painted.pixel(x, y)));
                const bool onEdge = std::abs(std::hypot(x + 0.5 - r, y + 0.5 - r) - r) < 1;
                (onEdge ? edge : inner) = std::max(onEdge ? edge : inner, d);
            }
        EXPECT_LE(inner, 3) << "side " << c.side << ", position " << c.position;
        EXPECT_LE(edge, 16) << "side " << c.side << ", position " << c.position;
    }
}

// The button's face is the top-to-bottom gradient the painter fills an antialiased disc with
// (within a shade inside, a little thinner on the edge), at an odd size and with a see-through
// colour; a border is a ring of its own colour just inside the edge, the face within it.
TEST(Pictures, TheFaceIsTheVerticalGradientInAnAntialiasedDisc) {
    struct Case {
        int side;
        QColor top, bottom;
    };
    for (const Case& c : {Case{168, QColor("#5FE0F7"), QColor("#2F8A9C")}, Case{41, QColor("#FFFFFF"), QColor("#D8E4F0")},
                          Case{128, QColor(255, 255, 255, 200), QColor(40, 60, 90, 120)}}) {
        FaceProbe face;
        face.setTopColor(c.top);
        face.setBottomColor(c.bottom);
        QLinearGradient gradient(0, 0, 0, c.side);
        gradient.setColorAt(0, c.top);
        gradient.setColorAt(1, c.bottom);
        const QImage computed = face.renderPicture(QSize(c.side, c.side));
        const QImage painted = paintedDisc(QSize(c.side, c.side), gradient);
        ASSERT_EQ(computed.size(), painted.size());
        int inner = 0, edge = 0;
        const qreal r = c.side / 2.0;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                const QRgb p = computed.pixel(x, y), q = painted.pixel(x, y);
                const int d = std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                        std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
                const bool onEdge = std::abs(std::hypot(x + 0.5 - r, y + 0.5 - r) - r) < 1;
                (onEdge ? edge : inner) = std::max(onEdge ? edge : inner, d);
            }
        EXPECT_LE(inner, 2) << "side " << c.side;
        EXPECT_LE(edge, 40) << "side " << c.side;
    }

    FaceProbe ringed;
    ringed.setSize(QSizeF(100, 100));
    ringed.setTopColor(Qt::white);
    ringed.setBottomColor(Qt::white);
    ringed.setBorderWidth(4);
    ringed.setBorderColor(QColor(0, 128, 0, 128));
    const QImage picture = ringed.renderPicture(QSize(100, 100));
    EXPECT_EQ(picture.pixel(50, 2), qPremultiply(qRgba(0, 128, 0, 128))) << "the ring";
    EXPECT_EQ(picture.pixel(50, 6), qRgba(255, 255, 255, 255)) << "the face within it";
    EXPECT_EQ(qAlpha(picture.pixel(2, 2)), 0) << "outside the disc";
}

// A hidden picture costs nothing at start-up; it is rendered, and drawn, once it shows.
TEST(Pictures, AHiddenPictureIsRenderedWhenItShows) {
    QQuickWindow window;
    CountingPicture picture;
    place(window, QSize(40, 40), picture, QSizeF(20, 20));
    picture.setVisible(false);
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; });
    window.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return frames > 0; }));
    TestSupport::spin(100);
    EXPECT_EQ(picture.renders, 0);

    picture.setVisible(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return picture.renders == 1; }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.grabWindow().pixelColor(10, 10) == QColor(Qt::red); }));
    EXPECT_EQ(picture.renders, 1);
}

// A coarse picture holds a pixel for each square of device pixels (an odd side rounds up) and is
// drawn over the item's whole size in squares, not blended between its pixels. Glows are coarse.
TEST(Pictures, ACoarsePictureIsHeldSmallerAndDrawnInSquares) {
    QQuickWindow window;
    EdgePicture picture;
    place(window, QSize(100, 50), picture, QSizeF(41, 41));
    picture.setCoarseness(2);
    GlowProbe glow;
    glow.setParentItem(window.contentItem());
    glow.setPosition(QPointF(60, 0));
    glow.setSize(QSizeF(30, 30));
    window.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !picture.rendered.isEmpty() && !glow.rendered.isEmpty(); }));
    const qreal ratio = window.effectiveDevicePixelRatio();
    EXPECT_EQ(picture.rendered, QSize(std::ceil(41 * ratio / 2), std::ceil(41 * ratio / 2)));
    EXPECT_EQ(glow.rendered, QSize(std::ceil(30 * ratio / 2), std::ceil(30 * ratio / 2)));

    // The red column covers the first two pixels whole; the third is blue, with no mixed shade.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.grabWindow().pixelColor(40, 40) == QColor(Qt::blue); }));
    const QImage frame = window.grabWindow();
    for (int x : {0, 1}) EXPECT_EQ(frame.pixelColor((QPointF(x, 20) * ratio).toPoint()).name(), "#ff0000") << x;
    EXPECT_EQ(frame.pixelColor((QPointF(2, 20) * ratio).toPoint()).name(), "#0000ff");
}

// The glow round a rounded rectangle is drawn outside the item, as far as its reach, and leaves
// the rectangle itself clear (a see-through rectangle shows what lies under it); a larger reach
// is drawn at once.
TEST(Pictures, TheRoundGlowSurroundsItsRectangleAsFarAsItReaches) {
    QQuickWindow window;
    RoundGlow glow;
    place(window, QSize(100, 60), glow, QSizeF(60, 20));
    glow.setPosition(QPointF(20, 20));
    glow.setRadius(10);
    glow.setGlowRadius(10);
    glow.setColor(Qt::red);
    window.show();
    const qreal ratio = window.effectiveDevicePixelRatio();
    const auto green = [&](const QImage& frame, int x, int y) { return qGreen(frame.pixel((QPointF(x, y) * ratio).toPoint())); };
    ASSERT_TRUE(TestSupport::waitUntil([&] { return green(window.grabWindow(), 50, 18) < 200; }));
    QImage frame = window.grabWindow();
    struct Spot {
        const char* name;
        int x, y;
        bool tinted;
    };
    const Spot spots[] = {
        {"above the long edge", 50, 18, true}, {"below it", 50, 41, true}, {"left of the round end", 18, 30, true},
        {"off the corner, within reach", 22, 22, true}, {"beyond the reach above", 50, 8, false},
        {"beyond the reach off the corner", 14, 14, false}, {"the rectangle's middle", 50, 30, false},
    };
    for (const Spot& s : spots) {
        if (s.tinted) EXPECT_LT(green(frame, s.x, s.y), 235) << s.name;
        else EXPECT_EQ(green(frame, s.x, s.y), 255) << s.name;
    }
    EXPECT_EQ(green(frame, 50, 18), green(frame, 50, 41)) << "the glow is the same on both sides";

    glow.setGlowRadius(20);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return green(window.grabWindow(), 50, 8) < 255; })) << "the wider glow reaches further";
}

// The part of a picture that is painted: its clear margins are not held.
TEST(Pictures, PaintedBoundsLeaveOutClearMargins) {
    const auto picture = [](QSize size, QRect painted, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
        QImage image(size, format);
        image.fill(Qt::transparent);
        if (!painted.isEmpty()) QPainter(&image).fillRect(painted, QColor(0, 0, 255, 1)); // faintest counts
        return image;
    };
    struct Case {
        const char* name;
        QImage image;
        QRect expected;
    };
    const Case cases[] = {
        {"all clear", picture({8, 8}, {}), QRect()},
        {"one pixel", picture({8, 8}, {5, 2, 1, 1}), QRect(5, 2, 1, 1)},
        {"margins", picture({40, 30}, {3, 4, 20, 10}), QRect(3, 4, 20, 10)},
        {"to the edges", picture({8, 8}, {0, 0, 8, 8}), QRect(0, 0, 8, 8)},
        {"no alpha channel", picture({8, 8}, {}, QImage::Format_RGB32), QRect(0, 0, 8, 8)},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureItem::paintedBounds(c.image), c.expected) << c.name;
}

// A picture held without its clear margins is drawn where it was painted, coarse or not.
TEST(Pictures, APictureWithoutItsMarginsIsDrawnInPlace) {
    for (const int coarseness : {1, 2}) {
        QQuickWindow window;
        FramedPicture picture;
        place(window, QSize(40, 40), picture, QSizeF(40, 40));
        picture.setCoarseness(coarseness);
        window.show();
        const qreal ratio = window.effectiveDevicePixelRatio();
        const auto at = [ratio](int x, int y) { return (QPointF(x, y) * ratio).toPoint(); };
        ASSERT_TRUE(TestSupport::waitUntil([&] { return window.grabWindow().pixelColor(at(7, 7)) == QColor(Qt::red); })) << coarseness;
        const QImage frame = window.grabWindow();
        for (const QPoint red : {QPoint(5, 5), QPoint(9, 9)}) EXPECT_EQ(frame.pixelColor(at(red.x(), red.y())), QColor(Qt::red)) << coarseness;
        for (const QPoint white : {QPoint(3, 3), QPoint(10, 10), QPoint(30, 30)})
            EXPECT_EQ(frame.pixelColor(at(white.x(), white.y())), QColor(Qt::white)) << coarseness << " at " << white.x();
    }
}

// Flags are drawn through the SVG image plugin, loaded on first use: each fills its square edge
// to edge, whatever the artwork's own shape (the neutral flag is 4:3).
TEST(Pictures, FlagsFillTheirSquare) {
    for (const char* flag : {"jp", "_generic"}) {
        const QImage image = ImageMark::render(QUrl(QStringLiteral("qrc:/Quillnet/assets/flags/%1.svg").arg(QLatin1String(flag))), {}, QSize(40, 40), {}, false);
        ASSERT_EQ(image.size(), QSize(40, 40)) << flag;
        for (const QPoint p : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39), QPoint(20, 20)})
            EXPECT_GE(qAlpha(image.pixel(p)), 250) << flag << " at " << p.x() << "," << p.y();
    }
    const QImage japan = ImageMark::render(QUrl(QStringLiteral("qrc:/Quillnet/assets/flags/jp.svg")), {}, QSize(40, 40), {}, false);
    EXPECT_GT(qRed(japan.pixel(20, 20)), 180);
    EXPECT_LT(qGreen(japan.pixel(20, 20)), 80) << "the red disc in the middle";
    EXPECT_GT(qGreen(japan.pixel(1, 1)), 200) << "white around it";
}
