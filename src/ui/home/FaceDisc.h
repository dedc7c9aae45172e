#pragma once

#include "PictureItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// The connect button's round face: a top-to-bottom gradient from `topColor` to `bottomColor`
// inside a ring `borderWidth` wide in `borderColor`, both edges antialiased. The software
// renderer draws a round rectangle with a gradient without antialiasing, so the button's edge
// showed its pixels; this picture costs what that rectangle's corner picture did.
class FaceDisc : public PictureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor topColor MEMBER m_topColor WRITE setTopColor NOTIFY lookChanged)
    Q_PROPERTY(QColor bottomColor MEMBER m_bottomColor WRITE setBottomColor NOTIFY lookChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor WRITE setBorderColor NOTIFY lookChanged)
    Q_PROPERTY(qreal borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY lookChanged)
public:
    explicit FaceDisc(QQuickItem* parent = nullptr);

    void setTopColor(const QColor& color);
    void setBottomColor(const QColor& color);
    void setBorderColor(const QColor& color);
    void setBorderWidth(qreal width);

Q_SIGNALS:
    void lookChanged();

protected:
    QImage renderPicture(QSize pixels) const override;

private:
    QColor m_topColor = Qt::white;
    QColor m_bottomColor = Qt::white;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
};
