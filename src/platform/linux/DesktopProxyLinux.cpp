#include "Platform.h"

#include "Logger.h"
#include "SignalLatch.h"
#include "Timing.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <chrono>
#include <optional>

// The desktop's proxy setting on Linux, as the core sets it with "set_system_proxy": GNOME's
// through gsettings, KDE's through kwriteconfig. Each is looked at only when its tools are
// installed; the tools run as child processes with argument lists, never through a shell.
namespace {

// Runs a settings tool and gives its standard output without the line end; nothing when it
// could not be started, failed or took too long (all logged).
QCoro::Task<std::optional<QString>> runTool(QString program, QStringList arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    const std::chrono::milliseconds limit(Timing::kDesktopToolLimit);
    SignalLatch started;
    QObject::connect(&process, &QProcess::started, &started, &SignalLatch::trigger);
    QObject::connect(&process, &QProcess::errorOccurred, &started, &SignalLatch::trigger);
    SignalLatch ended;
    QObject::connect(&process, &QProcess::finished, &ended, &SignalLatch::trigger);
    process.start(QIODevice::ReadOnly);
    bool ok = co_await started.wait(limit) && process.error() != QProcess::FailedToStart;
    if (ok) ok = co_await ended.wait(limit);
    const QString call = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (!ok) {
        Log::warning(QStringLiteral("desktop proxy: %1 did not finish: %2").arg(call, process.errorString()));
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            co_await ended.wait(limit);
        }
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        Log::warning(QStringLiteral("desktop proxy: %1 failed (%2): %3")
                         .arg(call)
                         .arg(process.exitCode())
                         .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        co_return std::nullopt;
    }
    co_return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// gsettings prints a string value in single quotes.
QString unquoted(const QString& value) {
    return value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')) ? value.mid(1, value.size() - 2) : value;
}

struct Desktop {
    const char* name;
    QCoro::Task<bool> (*pointsAt)(QString host, quint16 port);
    QCoro::Task<bool> (*putBack)();
};

// GNOME: mode 'manual' and the HTTP proxy on the address. The three values are read at once.
QCoro::Task<bool> gnomePointsAt(QString host, quint16 port) {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) co_return false;
    const QString get = QStringLiteral("get");
    const QString http = QStringLiteral("org.gnome.system.proxy.http");
    QCoro::Task<std::optional<QString>> readMode = runTool(gsettings, {get, QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")});
    QCoro::Task<std::optional<QString>> readHost = runTool(gsettings, {get, http, QStringLiteral("host")});
    QCoro::Task<std::optional<QString>> readPort = runTool(gsettings, {get, http, QStringLiteral("port")});
    const std::optional<QString> mode = co_await std::move(readMode);
    const std::optional<QString> setHost = co_await std::move(readHost);
    const std::optional<QString> setPort = co_await std::move(readPort);
    if (!mode || unquoted(*mode) != QLatin1String("manual")) {
        Log::info(QStringLiteral("desktop proxy (GNOME): mode %1, not a manual proxy").arg(mode.value_or(QStringLiteral("unknown"))));
        co_return false;
    }
    const QString address = unquoted(setHost.value_or(QString())) + QLatin1Char(':') + setPort.value_or(QString());
    const bool ours = address == host + QLatin1Char(':') + QString::number(port);
    Log::info(QStringLiteral("desktop proxy (GNOME): manual, HTTP proxy %1%2").arg(address, ours ? QString() : QStringLiteral(", not ours")));
    co_return ours;
}

// What the core does when it ends in order.
QCoro::Task<bool> gnomePutBack() {
    QCoro::Task<std::optional<QString>> set = runTool(QStandardPaths::findExecutable(QStringLiteral("gsettings")),
                                                      {QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"),
                                                       QStringLiteral("mode"), QStringLiteral("'none'")});
    const std::optional<QString> done = co_await std::move(set);
    co_return done.has_value();
}

// KDE keeps its proxy in kioslaverc; the tools come in a version for KDE 6 and one for KDE 5.
QString kdeTool(const QString& what) {
    for (const char* version : {"6", "5"}) {
        const QString found = QStandardPaths::findExecutable(what + QLatin1String(version));
        if (!found.isEmpty()) return found;
    }
    return {};
}

QStringList kdeKey(const QString& key) {
    return {QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"), QStringLiteral("Proxy Settings"),
            QStringLiteral("--key"), key};
}

// KDE: ProxyType 1 (manual) and httpProxy on the address, written "http://host:port" (older
// versions separate the port with a space).
QCoro::Task<bool> kdePointsAt(QString host, quint16 port) {
    const QString reader = kdeTool(QStringLiteral("kreadconfig"));
    if (reader.isEmpty() || kdeTool(QStringLiteral("kwriteconfig")).isEmpty()) co_return false;
    const std::optional<QString> type = co_await runTool(reader, kdeKey(QStringLiteral("ProxyType")));
    if (type != QStringLiteral("1")) {
        Log::info(QStringLiteral("desktop proxy (KDE): ProxyType %1, not a manual proxy").arg(type.value_or(QStringLiteral("unknown"))));
        co_return false;
    }
    const std::optional<QString> proxy = co_await runTool(reader, kdeKey(QStringLiteral("httpProxy")));
    QString address = proxy.value_or(QString());
    if (address.startsWith(QLatin1String("http://"))) address.remove(0, 7);
    address.replace(QLatin1Char(' '), QLatin1Char(':'));
    const bool ours = address == host + QLatin1Char(':') + QString::number(port);
    Log::info(QStringLiteral("desktop proxy (KDE): manual, HTTP proxy %1%2").arg(address, ours ? QString() : QStringLiteral(", not ours")));
    co_return ours;
}

// ProxyType 0, then the signal that makes running programs read the setting again.
QCoro::Task<bool> kdePutBack() {
    const std::optional<QString> written = co_await runTool(kdeTool(QStringLiteral("kwriteconfig")), kdeKey(QStringLiteral("ProxyType")) << QStringLiteral("0"));
    if (!written) co_return false;
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (!dbusSend.isEmpty()) {
        QCoro::Task<std::optional<QString>> reparse =
            runTool(dbusSend, {QStringLiteral("--type=signal"), QStringLiteral("/KIO/Scheduler"),
                               QStringLiteral("org.kde.KIO.Scheduler.reparseSlaveConfiguration"), QStringLiteral("string:")});
        co_await std::move(reparse);
    }
    co_return true;
}

constexpr Desktop kDesktops[] = {{"GNOME", gnomePointsAt, gnomePutBack}, {"KDE", kdePointsAt, kdePutBack}};

} // namespace

namespace Platform {

QCoro::Task<bool> desktopProxyPointsAt(QString host, quint16 port) {
    for (const Desktop& desktop : kDesktops) {
        if (co_await desktop.pointsAt(host, port)) co_return true;
    }
    co_return false;
}

QCoro::Task<bool> putDesktopProxyBack(QString host, quint16 port) {
    bool putBack = false;
    for (const Desktop& desktop : kDesktops) {
        if (!(co_await desktop.pointsAt(host, port))) continue;
        Log::info(QStringLiteral("desktop proxy (%1): points at %2:%3; switching it off").arg(QLatin1String(desktop.name), host).arg(port));
        const bool done = co_await desktop.putBack();
        if (done) Log::info(QStringLiteral("desktop proxy (%1): switched off").arg(QLatin1String(desktop.name)));
        else Log::warning(QStringLiteral("desktop proxy (%1): could not be switched off").arg(QLatin1String(desktop.name)));
        putBack = putBack || done;
    }
    co_return putBack;
}

} // namespace Platform
