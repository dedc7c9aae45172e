#pragma once

#include "PictureItem.h"

#include <QtQml/qqmlregistration.h>

// A light streak of the dark home page: a line that brightens from nothing at its tail to its
// head, four fifths along, and fades out over the last fifth. Rendered once into its texture, so
// fading it is a texture drawn at an opacity: a gradient rectangle made the painter build, and
// keep, a colour table for every opacity it was drawn at (some 300 KB).
class LightStreak : public PictureItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit LightStreak(QQuickItem* parent = nullptr);

protected:
    QImage renderPicture(QSize pixels) const override;
};
