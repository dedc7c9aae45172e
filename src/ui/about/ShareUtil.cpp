#include "ShareUtil.h"

#include "AppSettings.h"
#include "Logger.h"
#include "Overlay.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

const QString kLogoAsset = QStringLiteral(":/Quillnet/assets/images/icon.ico");

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

QCoro::Task<> clipboardShareSheet(QStringList files, QString text) {
    auto content = std::make_unique<QMimeData>();
    content->setText(text);
    if (!files.isEmpty()) {
        // The image is copied into the clipboard: the file itself is gone once the share ends.
        const QImage logo = QImage::fromData(readAll(files.first()));
        if (logo.isNull()) throw std::runtime_error(("not an image: " + files.first()).toStdString());
        content->setImageData(logo);
    }
    QGuiApplication::clipboard()->setMimeData(content.release());
    showToast(QStringLiteral("分享内容已复制到剪贴板"), Overlay::Success);
    co_return;
}

ShareUtil::ShareSheet& shareSheet() {
    static ShareUtil::ShareSheet sheet = clipboardShareSheet;
    return sheet;
}

} // namespace

void ShareUtil::shareApp() { shareLinkWithLogo(kShareText); }

QString ShareUtil::privateParent() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

void ShareUtil::setShareSheet(ShareSheet sheet) { shareSheet() = sheet ? std::move(sheet) : ShareSheet(clipboardShareSheet); }

QCoro::Task<> ShareUtil::shareLinkWithLogo(QString text) {
    try {
        const QByteArray logo = readAll(kLogoAsset);
        // A fixed name in a folder other users can write to could be taken by any of them for
        // good. A fresh folder of our own, which nobody else can write to, holds it instead.
        QTemporaryDir folder(QDir(privateParent()).filePath(QStringLiteral("quillnet-share-XXXXXX")));
        if (!folder.isValid()) throw std::runtime_error(("cannot create a folder for the logo: " + folder.errorString()).toStdString());
        // The icon's bytes go out unchanged under this name; readers go by the content, not the suffix.
        const QString path = folder.filePath(kLogoName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(logo) != logo.size() || !file.flush())
            throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
        file.close();
        const QString message = text + QLatin1Char('\n') + AppSettings::shareUrl();
        const QStringList files(path); // no braced list across a wait: this compiler loses it
        // A failed share leaves what it wrote, as a failure anywhere else does.
        folder.setAutoRemove(false);
        co_await shareSheet()(files, message);
        if (!QFile::remove(path)) throw std::runtime_error(("cannot delete " + path).toStdString());
        folder.setAutoRemove(true);
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("Share failed: ") + Log::describe(e));
    }
}

