/*
 * Paints a round gradient face with a ring into an image, pixel by pixel. The setters pass a field
 * and its new value to changePicture and emit lookChanged when it returns true; renderPicture
 * reads those fields and blends them as premultiplied colours.
 */
#include "FaceDisc.h"

#include <algorithm>
#include <cmath>

FaceDisc::FaceDisc(QQuickItem* parent) : PictureItem(parent) {}

void FaceDisc::setTopColor(const QColor& color) {
    if (changePicture(m_topColor, color)) Q_EMIT lookChanged();
}

void FaceDisc::setBottomColor(const QColor& color) {
    if (changePicture(m_bottomColor, color)) Q_EMIT lookChanged();
}

void FaceDisc::setBorderColor(const QColor& color) {
    if (changePicture(m_borderColor, color)) Q_EMIT lookChanged();
}

void FaceDisc::setBorderWidth(qreal width) {
    // A negative width becomes 0; otherwise the inner disc would outgrow the outer one and the
    // ring's share could turn negative.
    if (changePicture(m_borderWidth, std::max<qreal>(width, 0))) Q_EMIT lookChanged();
}

namespace {
// `color` premultiplied, as floating point channels.
struct Premultiplied {
    float a, r, g, b;
};
Premultiplied premultiplied(const QColor& color) {
    const float a = float(color.alphaF());
    return {a, float(color.redF()) * a, float(color.greenF()) * a, float(color.blueF()) * a};
}
} // namespace

QImage FaceDisc::renderPicture(QSize pixels) const {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const int w = pixels.width(), h = pixels.height();
    const float cx = w / 2.0f, cy = h / 2.0f, radius = std::min(cx, cy);
    // Scales the width from item units to image pixels: 2 on an item 100 wide, drawn 150 pixels
    // wide, gives 3. The floor of 1 avoids dividing by zero.
    const float ring = std::min(float(m_borderWidth * w / std::max(width(), 1.0)), radius);
    const Premultiplied border = premultiplied(m_borderColor);
    const Premultiplied top = premultiplied(m_topColor), bottom = premultiplied(m_bottomColor);
    for (int y = 0; y < h; ++y) {
        // The gradient runs over the item's height between the premultiplied colours, as a
        // rectangle's does.
        const float t = (y + 0.5f) / h;
        const Premultiplied fill{top.a + (bottom.a - top.a) * t, top.r + (bottom.r - top.r) * t,
                                 top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A pixel's distance inside an edge plus half a pixel: the share of it inside.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float inside = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            const float inner = std::clamp(radius - ring - d + 0.5f, 0.0f, 1.0f);
            // With radius 50, ring 3 and d 47.25, inside is 1 and inner 0.25, leaving 0.75 for the
            // ring.
            const float onRing = inside - inner;
            const auto channel = [&](float Premultiplied::*c) {
                return qRound(std::clamp(fill.*c * inner + border.*c * onRing, 0.0f, 1.0f) * 255);
            };
            // Pixels outside the disc must be written too, as clear ones, because QImage starts
            // uninitialised.
            line[x] = qRgba(channel(&Premultiplied::r), channel(&Premultiplied::g), channel(&Premultiplied::b), channel(&Premultiplied::a));
        }
    }
    return image;
}
