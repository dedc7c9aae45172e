#include "ImageMark.h"

#include "Logger.h"
#include "OffThread.h"

#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

namespace {
QString localPath(const QUrl& url) {
    if (url.scheme() == QLatin1String("qrc")) return QLatin1Char(':') + url.path();
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

QImage load(const QString& path, QSize size) {
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // Through the image plugin rather than Qt SVG directly: the SVG library is loaded only
        // once a flag is first drawn, not with the program (0.4 MB, and its relocations at start).
        QImageReader svg(path, "svg");
        svg.setAutoDetectImageFormat(false);
        const QSize natural = svg.size();
        if (natural.isEmpty()) return {};
        // Fill the square like a cropped picture: flags are square, artwork keeps its ratio.
        const qreal scale = std::max(qreal(size.width()) / natural.width(), qreal(size.height()) / natural.height());
        const QSize drawn = (QSizeF(natural) * scale).toSize().expandedTo(size);
        svg.setScaledSize(drawn);
        svg.setScaledClipRect(QRect(QPoint((drawn.width() - size.width()) / 2, (drawn.height() - size.height()) / 2), size));
        return svg.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QImage image = ImageMark::readRaster(path, size);
    if (image.isNull()) return {};
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Pictures are rendered where the scene graph takes items over, which is the render thread
// under a threaded renderer; tests render on the interface thread.
QMutex cacheLock;
constexpr qsizetype kCachedBytes = 128 * 128 * 4;

QCache<QString, QImage>& cache() {
    static QCache<QString, QImage> images(64);
    return images;
}
} // namespace

ImageMark::ImageMark(QQuickItem* parent) : PictureItem(parent) {}

QImage ImageMark::readRaster(const QString& path, QSize wanted) {
    const QFileInfo file(path);
    // Named by its suffix, the picture goes straight to its decoder. Left to guess, the reader
    // first loads every image plugin installed to ask each whether it reads the format: about
    // 1.5 MB of libraries in memory.
    QImageReader reader(path, file.suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    // Large artwork comes at two sizes, as Qt's own image loading has it ("name@2x.png"): the
    // double one only where the picture is drawn larger than the plain one. Decoding four times
    // the pixels to scale them down again cost the home page a quarter of its first frame.
    if (!wanted.isEmpty()) {
        const QString larger = file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("@2x.") + file.suffix();
        const QSize own = QFile::exists(larger) ? reader.size() : QSize();
        if (own.isValid() && (wanted.width() > own.width() || wanted.height() > own.height())) return readRaster(larger);
    }
    return reader.read();
}

QImage ImageMark::render(const QUrl& source, const QUrl& fallback, QSize size, const QColor& tint, bool circle) {
    if (size.isEmpty() || source.isEmpty()) return {};
    const QString key = QStringLiteral("%1|%2|%3x%4|%5|%6")
                            .arg(source.toString(), fallback.toString())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(tint.isValid() ? tint.name(QColor::HexArgb) : QString())
                            .arg(circle);
    {
        const QMutexLocker locker(&cacheLock);
        if (QImage* hit = cache().object(key)) return *hit;
    }

    QString path = localPath(source);
    if (!QFile::exists(path) && !fallback.isEmpty()) path = localPath(fallback);
    QImage image = load(path, size);
    if (image.isNull()) {
        Log::warning(QStringLiteral("image not loaded: ") + source.toString());
        return {};
    }
    if (tint.isValid()) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    if (circle) {
        QImage round(image.size(), QImage::Format_ARGB32_Premultiplied);
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        const qreal d = std::min(image.width(), image.height());
        clip.addEllipse(QRectF((image.width() - d) / 2, (image.height() - d) / 2, d, d));
        p.setClipPath(clip);
        p.drawImage(0, 0, image);
        p.end();
        image = round;
    }
    // Small pictures (flags, icons) are kept for the next item that shows them. Large artwork is
    // shown by one item at a time: kept here too, it would be held twice once its item drops its
    // clear margins.
    if (image.sizeInBytes() <= kCachedBytes) {
        const QMutexLocker locker(&cacheLock);
        cache().insert(key, new QImage(image));
    }
    return image;
}

void ImageMark::setSource(const QUrl& url) {
    if (changePicture(m_source, url)) Q_EMIT sourceChanged();
}

void ImageMark::setFallback(const QUrl& url) {
    if (changePicture(m_fallback, url)) Q_EMIT sourceChanged();
}

void ImageMark::setTint(const QColor& color) {
    if (changePicture(m_tint, color)) Q_EMIT tintChanged();
}

void ImageMark::setCircle(bool circle) {
    if (changePicture(m_circle, circle)) Q_EMIT circleChanged();
}

void ImageMark::componentComplete() {
    PictureItem::componentComplete();
    // A small picture shown at once is read and tinted on a work thread while the rest of its
    // screen is built: the screen's first frame finds it kept. (Should the frame come first, it
    // renders the picture itself, as it does any other.)
    const QSize pixels = picturePixels();
    if (pixels.isEmpty() || !isVisible() || m_source.isEmpty() || qint64(pixels.width()) * pixels.height() * 4 > kCachedBytes) return;
    prefetch({m_source, m_fallback, pixels, m_tint, m_circle});
}

// One task at a time reads the queued pictures in turn: a screen's pictures come together, and
// a work thread each would stay on, with its stack and its heap.
void ImageMark::prefetch(Request request) {
    static QMutex lock;
    static QList<Request> queue;
    static bool draining = false;
    const QMutexLocker locker(&lock);
    queue << std::move(request);
    if (draining) return;
    draining = true;
    Async::workers().start([] {
        for (;;) {
            QMutexLocker taking(&lock);
            if (queue.isEmpty()) {
                draining = false;
                return;
            }
            const Request next = queue.takeFirst();
            taking.unlock();
            render(next.source, next.fallback, next.pixels, next.tint, next.circle);
        }
    });
}

QImage ImageMark::renderPicture(QSize pixels) const { return render(m_source, m_fallback, pixels, m_tint, m_circle); }
