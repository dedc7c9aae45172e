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
    // The gradient runs along the diagonal over the face's width, centred on the face.
    const qreal half = face.width() / 2 / std::sqrt(2.0);
    const QPointF along(half, half);
    QLinearGradient gradient(face.center() - along, face.center() + along);
    const auto white = [this](qreal at) {
        const qreal alpha = m_peak * std::max(0.0, 1 - std::abs(at - m_position) / m_halfWidth);
        return QColor::fromRgbF(1, 1, 1, float(std::clamp(alpha, 0.0, 1.0)));
    };
    for (qreal at : {m_position - m_halfWidth, m_position, m_position + m_halfWidth}) {
        const qreal stop = std::clamp(at, 0.0, 1.0);
        gradient.setColorAt(stop, white(stop));
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(face);
    return image;
}
