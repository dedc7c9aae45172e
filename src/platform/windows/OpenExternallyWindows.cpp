#include "Platform.h"

#include "Logger.h"

#include <QDesktopServices>

namespace Platform {

// The shell's own call answers whether a handler took the address.
QCoro::Task<QString> openExternally(QUrl url) {
    if (QDesktopServices::openUrl(url)) co_return QString();
    const QString failure = QStringLiteral("no program opens ") + url.toDisplayString();
    Log::warning(failure);
    co_return failure;
}

} // namespace Platform
