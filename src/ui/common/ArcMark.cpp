#include "ArcMark.h"

#include <QPainter>

ArcMark::ArcMark(QQuickItem* parent) : PictureItem(parent) {}

void ArcMark::setColor(const QColor& color) {
    if (changePicture(m_color, color)) Q_EMIT colorChanged();
}

void ArcMark::setLineWidth(qreal width) {
    if (changePicture(m_lineWidth, width)) Q_EMIT lineWidthChanged();
}

QImage ArcMark::renderPicture(QSize pixels) const {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The line width is in item units; the picture is in device pixels.
    const qreal scale = width() > 0 ? pixels.width() / width() : 1.0;
    const qreal line = m_lineWidth * scale;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, line, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = line; // the ring's middle lies one line width inside the square
    const QRectF ring = QRectF(QPointF(), QSizeF(pixels)).adjusted(inset, inset, -inset, -inset);
    // From twelve o'clock, three quarters clockwise (Qt counts angles counter-clockwise).
    painter.drawArc(ring, 90 * 16, -270 * 16);
    painter.end();
    return image;
}
