#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A soft round glow: a disc that fades from `color` at its centre to nothing at its edge.
// Painted once into the item's texture and repainted only when its size or colour changes, so
// breathing it with a transform or opacity costs a texture draw, not a gradient per frame.
class SoftGlow : public QQuickPaintedItem {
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

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();
    void strengthChanged();

private:
    QColor m_color = QColor(0x49, 0xBB, 0xD3);
    qreal m_strength = 1.0;
};
