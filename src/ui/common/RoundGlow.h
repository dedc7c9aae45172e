#pragma once

#include "PictureItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// A soft glow around a rounded rectangle: `color` at its edge, fading to nothing `glowRadius`
// outside it. The item fills the rectangle; the glow is drawn beyond its bounds. One picture,
// held at a quarter of its pixels, rendered again only when a property or the size changes.
// (As rings of plain rectangles, the node button's glow held a corner picture for each ring:
// 0.2 MB for the seven.)
class RoundGlow : public PictureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(qreal glowRadius READ glowRadius WRITE setGlowRadius NOTIFY glowRadiusChanged)
public:
    explicit RoundGlow(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal glowRadius() const { return m_glowRadius; }
    void setGlowRadius(qreal glowRadius);

    // The glow's opacity at `outside` device pixels beyond the rectangle's edge (negative
    // inside), for a glow `reach` device pixels wide: half the colour's at the edge, falling
    // with the square of the distance.
    static float alphaAt(float outside, float reach);

Q_SIGNALS:
    void colorChanged();
    void radiusChanged();
    void glowRadiusChanged();

protected:
    QImage renderPicture(QSize pixels) const override;
    QRectF pictureRect() const override;

private:
    QColor m_color = QColor(0x49, 0xBB, 0xD3);
    qreal m_radius = 0;
    qreal m_glowRadius = 14;
};
