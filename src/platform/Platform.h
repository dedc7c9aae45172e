#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

// What differs between the desktop systems the client runs on. Each system has its own
// implementation file (linux/, windows/); only the one for the build's system is compiled.
namespace Platform {

// The file name of the proxy core executable ("libcore" here, "libcore.exe" on Windows).
QString coreExecutableName();

// Forcibly ends every process of the current user that runs the executable at `executable`
// (an absolute path). A program of the same name started from anywhere else, and other users'
// processes, are never touched. Returns how many were ended, or -1 with `error` set when the
// attempt could not be made at all.
int killByExecutable(const QString& executable, QString* error = nullptr);

// True while a process of the current user runs the executable at `executable`. One that has
// ended but was not yet collected by its parent holds nothing any more and does not count.
bool isExecutableRunning(const QString& executable);

// The process that holds a local TCP port.
struct PortOwner {
    qint64 pid = 0;
    QString name;       // the program's file name
    QString executable; // its full path, when the system tells it
};
// Who holds TCP `port` on the loopback address (a listener on every address counts too);
// nothing when no holder can be found, for instance when it belongs to another user.
std::optional<PortOwner> portOwner(quint16 port);

// The desktop's proxy setting (GNOME, KDE, Windows' per-user setting). It "points at" an
// address when a manual proxy is switched on whose HTTP proxy is exactly `host`:`port`.
// The external tools run asynchronously; a setting that cannot be read counts as not pointing.
QCoro::Task<bool> desktopProxyPointsAt(QString host, quint16 port);
// Switches off every desktop proxy setting that points at `host`:`port` and leaves any other
// (a user's own proxy) exactly as it is. True when something was switched off. Every step goes
// to the developer log.
QCoro::Task<bool> putDesktopProxyBack(QString host, quint16 port);

} // namespace Platform
