#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

// Sharing the download link together with the program's logo. The desktop has no share sheet:
// its stand-in puts the text and the logo on the clipboard and says so in a toast.
class ShareUtil {
public:
    static inline const QString kShareText = QStringLiteral("Quillnet - 高速稳定的网络加速工具");

    // Starts sharing the default text and returns at once.
    static void shareApp();
    // Writes the logo to the temporary file, shares it with the text and the download address,
    // and deletes the file once the share has ended. A failure ends the share with a line in
    // the developer log and nothing shown; a file written before it stays.
    static QCoro::Task<> shareLinkWithLogo(QString text);
    // The name the logo is shared under, the same every time, in a fresh folder of this user's
    // own under privateParent().
    static inline const QString kLogoName = QStringLiteral("share_logo.png");
    // The user's runtime folder, or the temporary folder where the system has none.
    static QString privateParent();

    // Shares files with a text; throws when it cannot. Tests replace it to look at the files
    // while they are shared; an empty function restores the desktop's own.
    using ShareSheet = std::function<QCoro::Task<>(QStringList files, QString text)>;
    static void setShareSheet(ShareSheet sheet);
};
