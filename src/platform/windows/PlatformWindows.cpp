#include "Platform.h"

#include <QProcess>

namespace Platform {

QString coreExecutableName() { return QStringLiteral("libcore.exe"); }

bool killByImageName(const QString& imageName, QString* error) {
    // taskkill's filter keeps the kill to the signed-in user's own processes. Started without
    // waiting for it: the caller carries on while Windows ends the processes.
    const QString user = qEnvironmentVariable("USERNAME");
    QStringList args{QStringLiteral("/F"), QStringLiteral("/IM"), imageName};
    if (!user.isEmpty()) args << QStringLiteral("/FI") << QStringLiteral("USERNAME eq %1").arg(user);
    if (QProcess::startDetached(QStringLiteral("taskkill"), args)) return true;
    if (error) *error = QStringLiteral("taskkill could not be started");
    return false;
}

} // namespace Platform
