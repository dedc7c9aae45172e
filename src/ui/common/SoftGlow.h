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
public:
    explicit SoftGlow(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal strength() const { return m_strength; }
    void setStrength(qreal strength);

Q_SIGNALS:
    void colorChanged();
    void strengthChanged();

protected:
    QImage renderPicture(QSize pixels) const override;

private:
    QColor m_color = QColor(0x49, 0xBB, 0xD3);
    qreal m_strength = 1.0;
};
