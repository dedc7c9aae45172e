#include "PictureItem.h"

#include <QQuickWindow>
#include <QSGImageNode>

PictureItem::PictureItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void PictureItem::refresh() {
    if (!window()) return; // rendered once it is shown somewhere, at that window's pixel ratio
    m_stale = true;
    polish();
}

void PictureItem::updatePolish() {
    if (!m_stale || !window()) return;
    m_stale = false;
    const QSize pixels = (size() * window()->effectiveDevicePixelRatio()).toSize();
    const bool had = hasPicture();
    m_picture = pixels.isEmpty() ? QImage() : renderPicture(pixels);
    m_pictureChanged = true;
    update();
    if (had != hasPicture()) hasPictureChanged();
}

void PictureItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) refresh();
}

void PictureItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemSceneChange && data.window)) refresh();
}

QSGNode* PictureItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    if (m_picture.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_pictureChanged = true;
    }
    if (m_pictureChanged) {
        node->setTexture(window()->createTextureFromImage(m_picture));
        m_pictureChanged = false;
    }
    node->setRect(boundingRect());
    return node;
}
