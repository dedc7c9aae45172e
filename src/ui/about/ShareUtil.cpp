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

QString ShareUtil::logoPath() { return QDir::tempPath() + QStringLiteral("/share_logo.png"); }

void ShareUtil::setShareSheet(ShareSheet sheet) { shareSheet() = sheet ? std::move(sheet) : ShareSheet(clipboardShareSheet); }

QCoro::Task<> ShareUtil::shareLinkWithLogo(QString text) {
    try {
        const QByteArray logo = readAll(kLogoAsset);
        const QString path = logoPath();
        // The icon's bytes go out unchanged under this name; readers go by the content, not the suffix.
        // The name is fixed and the folder shared with other users: whatever sits there (a leftover,
        // or a link someone planted to make us overwrite a file of ours) is removed, and the file
        // is created afresh, never opened through an existing entry.
        QFile::remove(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(logo) != logo.size() || !file.flush())
            throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
        file.close();
        const QString message = text + QLatin1Char('\n') + AppSettings::shareUrl();
        const QStringList files(path); // no braced list across a wait: this compiler loses it
        co_await shareSheet()(files, message);
        if (!QFile::remove(path)) throw std::runtime_error(("cannot delete " + path).toStdString());
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("Share failed: ") + Log::describe(e));
    }
}

