#include "SoftGlow.h"

#include <QPainter>
#include <QRadialGradient>

SoftGlow::SoftGlow(QQuickItem* parent) : PictureItem(parent) {}

void SoftGlow::setColor(const QColor& color) {
    if (changePicture(m_color, color)) Q_EMIT colorChanged();
}

void SoftGlow::setStrength(qreal strength) {
    if (changePicture(m_strength, strength)) Q_EMIT strengthChanged();
}

QImage SoftGlow::renderPicture(QSize pixels) const {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const auto shade = [this](qreal alpha) {
        QColor c = m_color;
        c.setAlphaF(float(std::clamp(alpha * m_strength, 0.0, 1.0)));
        return c;
    };
    const QRectF disc{QPointF(), QSizeF(pixels)};
    QRadialGradient gradient(disc.center(), std::min(disc.width(), disc.height()) / 2);
    gradient.setColorAt(0.0, shade(0.55));
    gradient.setColorAt(0.45, shade(0.22));
    gradient.setColorAt(1.0, shade(0.0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(disc);
    painter.end();
    return image;
}
