#pragma once

#include "PictureItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// A three-quarter ring with round ends, the figure of a busy spinner. Rendered once into the
// item's texture: turning the item turns the picture, so a spinning ring costs one small
// texture draw per frame and repaints only its own square.
class ArcMark : public PictureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
public:
    explicit ArcMark(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

Q_SIGNALS:
    void colorChanged();
    void lineWidthChanged();

protected:
    QImage renderPicture(QSize pixels) const override;

private:
    QColor m_color = QColor(0x43, 0x84, 0xC5);
    qreal m_lineWidth = 5;
};
