#pragma once

#include <QImage>
#include <QQuickItem>

// An item that shows one picture, rendered at its size in device pixels and held once: the
// picture becomes the texture of an image node and is drawn as it is. A painted item would keep
// a second copy of its pixels under the software renderer and go through a painter again
// whenever anything is drawn over it.
class PictureItem : public QQuickItem {
    Q_OBJECT
public:
    explicit PictureItem(QQuickItem* parent = nullptr);

protected:
    // The picture for `pixels` (never empty); a null image shows nothing.
    virtual QImage renderPicture(QSize pixels) const = 0;
    // Called when the picture came or went.
    virtual void hasPictureChanged() {}
    // Renders the picture again before the next frame; subclasses call it when what it shows
    // changes. Changes made together (a new item's size, colour and strength) render once.
    void refresh();
    bool hasPicture() const { return !m_picture.isNull(); }

    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    QImage m_picture;
    bool m_pictureChanged = false;
    bool m_stale = false;
};
