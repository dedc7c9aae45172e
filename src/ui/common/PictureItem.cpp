#include "PictureItem.h"

#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

PictureItem::PictureItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

// The picture is rendered where the scene graph takes the item over, not in a polish: an update
// asked for during the polish of a frame would order a second, empty frame after it.
void PictureItem::refresh() {
    m_stale = true;
    update();
}

void PictureItem::setCoarseness(int side) {
    changePicture(m_coarseness, std::max(side, 1));
}

void PictureItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) refresh();
}

void PictureItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemSceneChange && data.window)) refresh();
    // A picture left stale while hidden is rendered when it shows.
    if (change == ItemVisibleHasChanged && data.boolValue && m_stale) update();
}

QSGNode* PictureItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    // A hidden picture (the connected state's button face, the flag beside the automatic
    // choice) is not drawn: it is rendered when it shows, not at start-up.
    if (m_stale && isVisible()) {
        m_stale = false;
        const QSizeF device = size() * window()->effectiveDevicePixelRatio();
        const QSize pixels(int(std::ceil(device.width() / m_coarseness)), int(std::ceil(device.height() / m_coarseness)));
        const QImage picture = pixels.isEmpty() ? QImage() : renderPicture(pixels);
        if (picture.isNull()) {
            delete node;
            return nullptr;
        }
        if (!node) {
            node = window()->createImageNode();
            node->setOwnsTexture(true);
        }
        node->setFiltering(m_coarseness > 1 ? QSGTexture::Nearest : QSGTexture::Linear);
        node->setTexture(window()->createTextureFromImage(picture));
    }
    if (node) node->setRect(boundingRect());
    return node;
}
