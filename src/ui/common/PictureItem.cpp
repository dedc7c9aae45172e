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
        const QSize pixels = picturePixels();
        QImage picture = pixels.isEmpty() ? QImage() : renderPicture(pixels);
        QRect painted = picture.isNull() ? QRect() : mayHaveClearMargins() ? paintedBounds(picture) : picture.rect();
        if (painted.isEmpty()) {
            delete node;
            return nullptr;
        }
        // Wide clear margins are not held (the globe's are a third of its pixels). Narrow ones
        // are: the copy would cost more than it saves, the freed picture a gap in the heap. So
        // are the margins of a picture held elsewhere too, which the copy would only add to.
        if (!picture.isDetached() || qint64(painted.width()) * painted.height() * 4 > qint64(picture.width()) * picture.height() * 3)
            painted = picture.rect();
        else
            picture = picture.copy(painted);
        m_painted = QRectF(qreal(painted.x()) / pixels.width(), qreal(painted.y()) / pixels.height(),
                           qreal(painted.width()) / pixels.width(), qreal(painted.height()) / pixels.height());
        if (!node) {
            node = window()->createImageNode();
            node->setOwnsTexture(true);
        }
        node->setFiltering(m_coarseness > 1 ? QSGTexture::Nearest : QSGTexture::Linear);
        node->setTexture(window()->createTextureFromImage(picture));
    }
    if (node) {
        const QRectF area = pictureRect();
        node->setRect(QRectF(area.x() + m_painted.x() * area.width(), area.y() + m_painted.y() * area.height(),
                             m_painted.width() * area.width(), m_painted.height() * area.height()));
    }
    return node;
}

QSize PictureItem::picturePixels() const {
    if (!window()) return {};
    const QSizeF device = pictureRect().size() * window()->effectiveDevicePixelRatio();
    return {int(std::ceil(device.width() / m_coarseness)), int(std::ceil(device.height() / m_coarseness))};
}

QRect PictureItem::paintedBounds(const QImage& picture) {
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_ARGB32) return picture.rect();
    const int w = picture.width();
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int first = 0;
        while (first < w && qAlpha(line[first]) == 0) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (qAlpha(line[last]) == 0) --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
