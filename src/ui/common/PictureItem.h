#pragma once

#include <QImage>
#include <QQuickItem>

#include <type_traits>

// An item that shows one picture, rendered at its size in device pixels and held once: the
// picture becomes the texture of an image node and is drawn as it is. A painted item would keep
// a second copy of its pixels under the software renderer and go through a painter again
// whenever anything is drawn over it. A picture without fine detail (a soft glow) may be held
// coarser, each of its pixels drawn as a square of device pixels: it is scaled up without
// filtering, which the software renderer does about as fast as an unscaled copy. (Scaled up
// with filtering it was resampled for every small rectangle repainted over it, on every frame of
// the home page's moving lights: an eighth more processor time while idle.)
class PictureItem : public QQuickItem {
    Q_OBJECT
public:
    explicit PictureItem(QQuickItem* parent = nullptr);

    // The smallest rectangle holding every pixel of `picture` that is not fully clear; empty when
    // none is. The whole picture where its format is not a 32-bit one with alpha.
    static QRect paintedBounds(const QImage& picture);

protected:
    // The picture for `pixels` (never empty); a null image shows nothing. Called while the scene
    // graph takes the item's state over: on the render thread where there is one, with the
    // interface thread waiting, so reading the item's members is safe.
    virtual QImage renderPicture(QSize pixels) const = 0;
    // Whether the picture may have wide clear margins, worth finding and leaving out (artwork).
    // A shape computed to fill its rectangle has none: its pictures are not scanned for them.
    virtual bool mayHaveClearMargins() const { return false; }
    // The part of the item's own coordinates the picture covers: the item, unless the picture
    // reaches beyond it (a glow round it). It is rendered at this rectangle's size.
    virtual QRectF pictureRect() const { return QRectF(0, 0, width(), height()); }
    // Holds the picture with one pixel for each `side` by `side` square of device pixels, from
    // the next render on. For pictures whose neighbouring pixels differ by about a step of colour
    // at most: anything sharper shows its squares.
    void setCoarseness(int side);
    int coarseness() const { return m_coarseness; }
    // The size the picture is rendered at now: empty outside a window or at no size.
    QSize picturePixels() const;
    // Renders the picture again for the next frame; subclasses call it when what it shows
    // changes. Changes made together (a new item's size, colour and strength) render once.
    void refresh();
    // Sets `member`, a value the picture is drawn from, and renders again; false when it already
    // held `value` (the setter then announces nothing).
    template <class T>
    bool changePicture(T& member, const T& value) {
        if constexpr (std::is_floating_point_v<T>) {
            if (qFuzzyCompare(member, value)) return false;
        } else if (member == value) {
            return false;
        }
        member = value;
        refresh();
        return true;
    }

    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    bool m_stale = true;
    int m_coarseness = 1;
    // The part of the picture's rectangle the held picture covers, as fractions of its size.
    QRectF m_painted{0, 0, 1, 1};
};
