#include "Platform.h"

#include <QProcess>

#include <windows.h>
#include <tlhelp32.h>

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

bool isImageRunning(const QString& imageName) {
    // The user's own processes are those of this desktop session.
    DWORD ownSession = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &ownSession)) return false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        DWORD session = 0;
        found = QString::fromWCharArray(entry.szExeFile).compare(imageName, Qt::CaseInsensitive) == 0 &&
                ProcessIdToSessionId(entry.th32ProcessID, &session) && session == ownSession;
    }
    CloseHandle(snapshot);
    return found;
}

} // namespace Platform
