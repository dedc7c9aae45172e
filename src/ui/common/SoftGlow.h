#pragma once

#include "PictureItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// A soft round glow: a disc that fades from `color` at its centre to nothing at its edge.
// Rendered once into the item's texture and again only when its size or colour changes, so
// breathing it with opacity costs a texture draw, not a gradient per frame.
class SoftGlow : public PictureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal strength READ strength WRITE setStrength NOTIFY strengthChanged)
    // Device pixels each side of a square drawn from one pixel of the picture (2 unless set).
    // A glow faint for its size changes by so little per pixel that a coarser picture shows no
    // squares; it is smaller, and quicker to render whenever the strength moves.
    Q_PROPERTY(int coarseness READ coarseness WRITE setGlowCoarseness NOTIFY coarsenessChanged)
public:
    explicit SoftGlow(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal strength() const { return m_strength; }
    void setStrength(qreal strength);
    void setGlowCoarseness(int side);

Q_SIGNALS:
    void colorChanged();
    void strengthChanged();
    void coarsenessChanged();

protected:
    QImage renderPicture(QSize pixels) const override;

private:
    QColor m_color = QColor(0x49, 0xBB, 0xD3);
    qreal m_strength = 1.0;
};
