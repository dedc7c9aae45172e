/*
 * Paints the streak as one horizontal gradient, peaking at 80% opacity (0xCC) at pixel 160 of a
 * 200-pixel width.
 */
#include "LightStreak.h"

#include <QLinearGradient>
#include <QPainter>

LightStreak::LightStreak(QQuickItem* parent) : PictureItem(parent) {}

QImage LightStreak::renderPicture(QSize pixels) const {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient light(0, 0, pixels.width(), 0);
    light.setColorAt(0.0, QColor(0x49, 0xBB, 0xD3, 0x00));
    light.setColorAt(0.8, QColor(0x7F, 0xE3, 0xF5, 0xCC));
    light.setColorAt(1.0, QColor(0xFF, 0xFF, 0xFF, 0x00));
    // A new QImage holds undefined pixels, and the gradient is blended over them.
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(image.rect(), light);
    return image;
}
