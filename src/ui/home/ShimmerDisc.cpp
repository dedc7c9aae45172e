#include "ShimmerDisc.h"

#include <algorithm>
#include <cmath>

ShimmerDisc::ShimmerDisc(QQuickItem* parent) : PictureItem(parent) {}

bool ShimmerDisc::bandOnFace() const {
    return m_halfWidth > 0 && m_position + m_halfWidth > 0 && m_position - m_halfWidth < 1;
}

// Most of a sweep's time the band is still coming or already gone: off the face it draws
// nothing, and moving it there changes no pixel, so nothing is rendered or repainted.
void ShimmerDisc::change(qreal& member, qreal value) {
    if (qFuzzyCompare(member, value)) return;
    const bool wasOnFace = bandOnFace();
    member = value;
    if (isVisible() && (wasOnFace || bandOnFace())) refresh();
    Q_EMIT positionChanged();
}

// While hidden the band is not rendered; shown again, it is brought up to date.
void ShimmerDisc::itemChange(ItemChange change, const ItemChangeData& data) {
    PictureItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged && data.boolValue) refresh();
}

void ShimmerDisc::setPosition(qreal position) { change(m_position, position); }
void ShimmerDisc::setHalfWidth(qreal halfWidth) { change(m_halfWidth, halfWidth); }
void ShimmerDisc::setPeak(qreal peak) { change(m_peak, peak); }

QImage ShimmerDisc::renderPicture(QSize pixels) const {
    if (!bandOnFace()) return {};
    // The band is computed per pixel, and only where it lies: the painter's antialiased gradient
    // fill of the whole face, on every frame of a sweep, was a quarter of the idle home page's
    // processor time. What it drew was a linear gradient along the face's diagonal, clear at
    // both ends of the band and `peak` white in its middle, within the face's round edge.
    // Every pixel is written once: cleared outside the band's span of its row, computed within.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const int w = pixels.width(), h = pixels.height();
    const double rx = w / 2.0, ry = h / 2.0, rMin = std::min(rx, ry);
    // Along the diagonal, the face's edges are 0 and 1: a pixel's place there is (x + y) over
    // the diagonal's length in those terms, measured from the band's start.
    const double half = w / 2.0 / std::sqrt(2.0);
    const double span = 8 * half * m_halfWidth; // x + y across the whole band
    const double start = (rx - half) + (ry - half) + 4 * half * (m_position - m_halfWidth);
    const double peak = std::clamp(m_peak, 0.0, 1.0);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double py = y + 0.5, dy = (py - ry) / ry;
        if (std::abs(dy) >= 1 + 1 / rMin) {
            std::fill(line, line + w, 0);
            continue;
        }
        // The row's pixels inside the face (with a pixel of antialiasing) and inside the band.
        const double across = std::min(1.0, std::abs(dy));
        const double reach = rx * std::sqrt(1 - across * across) + 1;
        const int from = std::max({0, int(std::floor(rx - reach)), int(std::floor(start - py - 0.5))});
        const int to = std::min({w - 1, int(std::ceil(rx + reach)), int(std::ceil(start + span - py - 0.5))});
        // [first, last): the span, which may be empty or lie beyond the row's end.
        const int first = std::min(from, w), last = std::clamp(to + 1, first, w);
        std::fill(line, line + first, 0);
        std::fill(line + last, line + w, 0);
        for (int x = first; x < last; ++x) {
            const double s = (x + 0.5 + py - start) / span;
            if (s <= 0 || s >= 1) {
                line[x] = 0;
                continue;
            }
            const double dx = (x + 0.5 - rx) / rx;
            // Its distance inside the edge plus half a pixel: the share of it inside, closely enough.
            const double coverage = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * rMin + 0.5, 0.0, 1.0);
            const int a = qRound(255 * peak * (1 - std::abs(2 * s - 1)) * coverage);
            line[x] = qRgba(a, a, a, a);
        }
    }
    return image;
}
