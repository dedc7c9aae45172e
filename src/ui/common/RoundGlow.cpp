#include "RoundGlow.h"

#include <algorithm>
#include <cmath>

// The glow changes by a few steps of colour per pixel at most, so it is held at a quarter of its
// pixels, like the soft round glows.
RoundGlow::RoundGlow(QQuickItem* parent) : PictureItem(parent) { setCoarseness(2); }

void RoundGlow::setColor(const QColor& color) {
    if (changePicture(m_color, color)) Q_EMIT colorChanged();
}

void RoundGlow::setRadius(qreal radius) {
    if (changePicture(m_radius, radius)) Q_EMIT radiusChanged();
}

void RoundGlow::setGlowRadius(qreal glowRadius) {
    if (changePicture(m_glowRadius, std::max<qreal>(glowRadius, 0))) Q_EMIT glowRadiusChanged();
}

QRectF RoundGlow::pictureRect() const {
    return QRectF(0, 0, width(), height()).adjusted(-m_glowRadius, -m_glowRadius, m_glowRadius, m_glowRadius);
}

float RoundGlow::alphaAt(float outside, float reach) {
    // Under the rectangle's edge the glow goes on for two pixels, so its antialiased rim shows
    // no seam; further in it is clear, which a see-through rectangle needs.
    constexpr float kUnder = 2.0f;
    if (outside < 0) return outside <= -kUnder ? 0.0f : 0.5f * (1.0f + outside / kUnder);
    if (outside >= reach) return 0.0f;
    const float left = 1.0f - outside / reach;
    return 0.5f * left * left;
}

QImage RoundGlow::renderPicture(QSize pixels) const {
    const QRectF area = pictureRect();
    // Item units per picture pixel, and the rectangle's half size and corner, in item units.
    const float fx = float(area.width() / pixels.width()), fy = float(area.height() / pixels.height());
    const float hw = float(width() / 2), hh = float(height() / 2);
    const float corner = std::clamp(float(m_radius), 0.0f, std::min(hw, hh));
    const float reach = float(m_glowRadius);
    const QRgb rgb = m_color.rgb();
    const float strength = float(m_color.alphaF());
    const int w = pixels.width(), h = pixels.height();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Symmetric both ways: one quarter is computed.
    for (int y = 0; y < (h + 1) / 2; ++y) {
        auto* top = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* bottom = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - y));
        const float qy = std::abs(float(area.y()) + (y + 0.5f) * fy - hh) - (hh - corner);
        for (int x = 0; x < (w + 1) / 2; ++x) {
            const float qx = std::abs(float(area.x()) + (x + 0.5f) * fx - hw) - (hw - corner);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            const float outside = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - corner;
            const int alpha = qRound(255.0f * strength * alphaAt(outside, reach));
            const QRgb pixel = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha));
            top[x] = top[w - 1 - x] = bottom[x] = bottom[w - 1 - x] = pixel;
        }
    }
    return image;
}
