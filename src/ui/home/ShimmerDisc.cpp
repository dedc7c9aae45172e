#include "ShimmerDisc.h"

#include <QLinearGradient>
#include <QPainter>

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
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF face{QPointF(), QSizeF(pixels)};
    // Positions along the diagonal over the face's width, centred on the face: 0 and 1 are the
    // face's edges.
    const qreal half = face.width() / 2 / std::sqrt(2.0);
    const QPointF from = face.center() - QPointF(half, half);
    const QPointF unit(2 * half, 2 * half);
    // The gradient spans the band alone and moves with it, so its stops, and the colour table
    // the painter builds from them, stay the same over the whole sweep. Stops that moved with
    // the band made a new 12 KB table on every frame, and the painter keeps the last sixty.
    QLinearGradient gradient(from + unit * (m_position - m_halfWidth), from + unit * (m_position + m_halfWidth));
    gradient.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, 0));
    gradient.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, float(std::clamp(m_peak, 0.0, 1.0))));
    gradient.setColorAt(1.0, QColor::fromRgbF(1, 1, 1, 0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(face);
    return image;
}
