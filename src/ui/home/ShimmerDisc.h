#pragma once

#include "PictureItem.h"

#include <QtQml/qqmlregistration.h>

// The connect button's idle shimmer: a bright band crossing the round face from its top left to
// its bottom right, white at `peak` opacity in its middle and fading to nothing `halfWidth` away
// on either side. `position` is the band's middle along that diagonal (0 and 1 are the face's
// edges). Drawn straight with a diagonal gradient: a turned rounded rectangle would be rendered
// into a fresh pixmap and resampled through the turn on every frame of the sweep.
class ShimmerDisc : public PictureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(qreal halfWidth MEMBER m_halfWidth WRITE setHalfWidth NOTIFY positionChanged)
    Q_PROPERTY(qreal peak MEMBER m_peak WRITE setPeak NOTIFY positionChanged)
public:
    explicit ShimmerDisc(QQuickItem* parent = nullptr);

    qreal position() const { return m_position; }
    void setPosition(qreal position);
    void setHalfWidth(qreal halfWidth);
    void setPeak(qreal peak);

Q_SIGNALS:
    void positionChanged();

protected:
    QImage renderPicture(QSize pixels) const override;
    // Coming on and going off the face the band covers only a corner of it: held without the
    // rest, it is repainted alone, not with the whole face.
    bool mayHaveClearMargins() const override { return true; }
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    bool bandOnFace() const;
    void change(qreal& member, qreal value);

    qreal m_position = 0.5;
    qreal m_halfWidth = 0.2;
    qreal m_peak = 0.4;
};
