#pragma once

#include <QImage>
#include <QQuickItem>

#include <type_traits>

// An item that shows one picture, rendered at its size in device pixels and held once: the
// picture becomes the texture of an image node and is drawn as it is. A painted item would keep
// a second copy of its pixels under the software renderer and go through a painter again
// whenever anything is drawn over it. Nor is a picture held at a fraction and scaled up, even
// one without fine detail (a soft glow): the software renderer would resample it for every small
// rectangle repainted over it, on every frame of the home page's moving lights (the home page's
// glows at half their pixels: 1.1 MB less memory, an eighth more processor time while idle).
class PictureItem : public QQuickItem {
    Q_OBJECT
public:
    explicit PictureItem(QQuickItem* parent = nullptr);

protected:
    // The picture for `pixels` (never empty); a null image shows nothing. Called while the scene
    // graph takes the item's state over: on the render thread where there is one, with the
    // interface thread waiting, so reading the item's members is safe.
    virtual QImage renderPicture(QSize pixels) const = 0;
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
};
