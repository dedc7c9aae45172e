#include "SoftGlow.h"

#include <QPainter>
#include <QRadialGradient>

SoftGlow::SoftGlow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void SoftGlow::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void SoftGlow::setStrength(qreal strength) {
    if (qFuzzyCompare(strength, m_strength)) return;
    m_strength = strength;
    update();
    Q_EMIT strengthChanged();
}

void SoftGlow::paint(QPainter* painter) {
    const QRectF disc = boundingRect();
    if (disc.isEmpty()) return;
    const auto shade = [this](qreal alpha) {
        QColor c = m_color;
        c.setAlphaF(float(std::clamp(alpha * m_strength, 0.0, 1.0)));
        return c;
    };
    QRadialGradient gradient(disc.center(), std::min(disc.width(), disc.height()) / 2);
    gradient.setColorAt(0.0, shade(0.55));
    gradient.setColorAt(0.45, shade(0.22));
    gradient.setColorAt(1.0, shade(0.0));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(disc);
}
