#pragma once

#include <QString>

#include <QByteArray>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

// What differs between the desktop systems the client runs on. Each system has its own
// implementation file (linux/, windows/); only the one for the build's system is compiled.
namespace Platform {

// The file name of the proxy core executable ("libcore" here, "libcore.exe" on Windows).
QString coreExecutableName();

// The folder an installed client keeps its private files in, the core among them, found from
// the folder of the client's own executable `clientDir`. Empty where an installation puts the
// core beside the client, which is searched anyway.
QString privateFolder(const QString& clientDir);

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

// Hands `url` (a web page, a mail, a local folder) to the desktop's handler for it and waits for
// the handler's answer, never blocking the event loop. Empty when the handler took it; else why
// it did not, in words for the user and the log.
QCoro::Task<QString> openExternally(QUrl url);

// Calls `quit` on the calling thread's event loop whenever the system asks the program to end
// (on Linux SIGTERM, as sent by logout, kill and task managers, and SIGINT from a terminal),
// with the request's name. Call once, from the main thread, after the application object exists.
void onQuitRequest(std::function<void(const QString& request)> quit);

// Before `process` starts: the child ends when the client does, however the client ends (a
// crash, a kill that cannot be caught). The child is asked to end in order where the system
// allows it, so it can undo what it changed. Adds to any child set-up already made.
void endWithClient(QProcess* process);

// A child's standard output and error streams, drained by reader threads of their own, so the
// child never waits on its output however long the parent's event loop is busy. What the parent
// has not taken yet waits in a bounded queue per stream; past the bound the oldest is dropped and
// counted. The parent is told once that something arrived and takes it in portions of its choosing.
class ChildOutput {
public:
    enum Stream { Output = 0, Error = 1 };
    // What a stream held beyond its bound and was dropped since the last take, oldest first.
    struct Taken {
        QByteArray bytes;
        qint64 dropped = 0;
    };

    // The bytes each stream may hold between two takes.
    static constexpr qsizetype kQueueBytes = 4 << 20;

    ChildOutput();
    ~ChildOutput();
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    // Before `process` starts: both its streams go into pipes of ours. False, with `error` set,
    // when there are no pipes to be had.
    bool attach(QProcess* process, QString* error);
    // Once the child runs, the parent lets go of the writing ends and the readers start; the
    // streams end with the child.
    void childStarted();
    // Calls `arrived` once, on the thread that attached, as soon as either stream has something
    // to take or has ended.
    void notifyOnce(std::function<void()> arrived);
    // At most `maxBytes` of what `stream` holds, without waiting.
    Taken take(Stream stream, qsizetype maxBytes);
    // Whether `stream` still holds bytes to take.
    bool holds(Stream stream) const;
    // Both streams have ended: nothing more will come.
    bool ended() const;

    struct Pipes; // the system's side: the pipes and a blocking read that can be woken
private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Platform
