#include "Platform.h"

#include "Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QtEndian>

#include <iterator>
#include <vector>

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

namespace {

// The full path of the image a process runs; empty when the process cannot be opened.
QString imagePath(HANDLE process) {
    wchar_t path[MAX_PATH * 4];
    DWORD length = DWORD(std::size(path));
    return QueryFullProcessImageNameW(process, 0, path, &length) ? QString::fromWCharArray(path, int(length)) : QString();
}

// The user's own processes are those of this desktop session. Visits each one that runs
// `executable`, opened with `access`; false when the process list cannot be read.
template <class Visit>
bool forEachRunning(const QString& executable, DWORD access, Visit visit) {
    const QString wanted = QDir::toNativeSeparators(QFileInfo(executable).absoluteFilePath());
    DWORD ownSession = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &ownSession)) return false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        DWORD session = 0;
        if (entry.th32ProcessID == GetCurrentProcessId() || !ProcessIdToSessionId(entry.th32ProcessID, &session) || session != ownSession)
            continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | access, FALSE, entry.th32ProcessID);
        if (!process) continue;
        if (imagePath(process).compare(wanted, Qt::CaseInsensitive) == 0) visit(process);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return true;
}

} // namespace

namespace Platform {

QString coreExecutableName() { return QStringLiteral("libcore.exe"); }

QString privateFolder(const QString&) { return {}; }

int killByExecutable(const QString& executable, QString* error) {
    int ended = 0;
    const bool listed = forEachRunning(executable, PROCESS_TERMINATE, [&ended](HANDLE process) {
        if (TerminateProcess(process, 1)) ++ended;
    });
    if (!listed) {
        if (error) *error = QStringLiteral("the process list cannot be read");
        return -1;
    }
    if (ended > 0) Log::info(QStringLiteral("ended %1 process(es) running %2").arg(ended).arg(executable));
    return ended;
}

bool isExecutableRunning(const QString& executable) {
    bool running = false;
    forEachRunning(executable, SYNCHRONIZE, [&running](HANDLE process) {
        running = running || WaitForSingleObject(process, 0) == WAIT_TIMEOUT; // an ended one is not running
    });
    return running;
}

std::optional<PortOwner> portOwner(quint16 port) {
    // The IPv4 TCP table with the owning process of each entry.
    DWORD size = 0;
    GetExtendedTcpTable(nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
    std::vector<char> buffer(size);
    if (size == 0 || GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0) != NO_ERROR)
        return std::nullopt;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    const DWORD loopback = qToBigEndian<quint32>(0x7F000001);
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = table->table[i];
        // The port is in the low 16 bits, in network order.
        if (qFromBigEndian<quint16>(quint16(row.dwLocalPort)) != port || (row.dwLocalAddr != loopback && row.dwLocalAddr != 0)) continue;
        PortOwner owner;
        owner.pid = row.dwOwningPid;
        if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, row.dwOwningPid)) {
            owner.executable = QDir::fromNativeSeparators(imagePath(process));
            CloseHandle(process);
        }
        owner.name = QFileInfo(owner.executable).fileName();
        return owner;
    }
    return std::nullopt;
}

} // namespace Platform
