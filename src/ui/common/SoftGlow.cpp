#include "SoftGlow.h"

#include <algorithm>
#include <cmath>

// Neighbouring pixels of a glow differ by about a step of colour at most, so it is held at a
// quarter of its pixels: squares of two by two are not seen.
SoftGlow::SoftGlow(QQuickItem* parent) : PictureItem(parent) { setCoarseness(2); }

void SoftGlow::setColor(const QColor& color) {
    if (changePicture(m_color, color)) Q_EMIT colorChanged();
}

void SoftGlow::setStrength(qreal strength) {
    if (changePicture(m_strength, strength)) Q_EMIT strengthChanged();
}

void SoftGlow::setGlowCoarseness(int side) {
    if (side == coarseness()) return;
    setCoarseness(side);
    Q_EMIT coarsenessChanged();
}

QImage SoftGlow::renderPicture(QSize pixels) const {
    // The fade is computed per pixel rather than painted with a radial gradient: the painter's
    // general gradient fill took a few milliseconds of the home page's first frame for its three
    // glows, this a tenth of that. The picture is symmetric, so one quarter is computed.
    const auto clamped = [this](qreal alpha) { return float(std::clamp(alpha * m_strength, 0.0, 1.0)); };
    const float centre = clamped(0.55), middle = clamped(0.22); // at 0 and at 0.45 of the radius
    const QRgb rgb = m_color.rgb();
    const int w = pixels.width(), h = pixels.height();
    const float radius = std::min(w, h) / 2.0f;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < (h + 1) / 2; ++y) {
        auto* top = reinterpret_cast<QRgb*>(image.scanLine(y));
        auto* bottom = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - y));
        const float dy = (y + 0.5f - h / 2.0f) / radius;
        for (int x = 0; x < (w + 1) / 2; ++x) {
            const float dx = (x + 0.5f - w / 2.0f) / radius;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float alpha = d >= 1.0f ? 0.0f : d < 0.45f ? centre + (middle - centre) * (d / 0.45f) : middle * (1.0f - d) / 0.55f;
            const QRgb pixel = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), qRound(alpha * 255.0f)));
            top[x] = top[w - 1 - x] = bottom[x] = bottom[w - 1 - x] = pixel;
        }
    }
    return image;
}
