#pragma once

#include "PictureItem.h"

#include <QColor>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A picture rendered once at the item's size into its texture: optionally tinted with one colour
// (for the one-colour artwork, drawn white) and optionally clipped to a circle (flags, avatars).
// It needs no shader, so it looks the same under every scene-graph backend and costs nothing per
// frame. SVG sources are rendered at the item's size; a missing source shows `fallback`.
class ImageMark : public PictureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QUrl fallback READ fallback WRITE setFallback NOTIFY sourceChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(bool circle READ circle WRITE setCircle NOTIFY circleChanged)
public:
    explicit ImageMark(QQuickItem* parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl& url);
    QUrl fallback() const { return m_fallback; }
    void setFallback(const QUrl& url);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& color);
    bool circle() const { return m_circle; }
    void setCircle(bool circle);

    // The picture as it will be drawn, at `size` device pixels (tests, and the cache).
    static QImage render(const QUrl& source, const QUrl& fallback, QSize size, const QColor& tint, bool circle);
    // A raster picture read by the decoder its suffix names; null when it is not one. Where
    // the file is smaller than `wanted` and has a "name@2x" sibling, the sibling is read.
    static QImage readRaster(const QString& path, QSize wanted = {});

Q_SIGNALS:
    void sourceChanged();
    void tintChanged();
    void circleChanged();

protected:
    void componentComplete() override;
    QImage renderPicture(QSize pixels) const override;
    bool mayHaveClearMargins() const override { return true; }

private:
    struct Request {
        QUrl source;
        QUrl fallback;
        QSize pixels;
        QColor tint;
        bool circle;
    };
    // Renders the picture on a work thread into the cache.
    static void prefetch(Request request);

    QUrl m_source;
    QUrl m_fallback;
    QColor m_tint;
    bool m_circle = false;
};
