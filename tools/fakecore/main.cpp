// The stand-in proxy core: reads a core configuration, serves its mixed inbound and its
// control API, and can be told to misbehave through environment variables (README.md).

#include "ControlApi.h"
#include "CoreConfig.h"
#include "CoreLog.h"
#include "DesktopProxy.h"
#include "MixedInbound.h"
#include "Traffic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to end 1 and the event loop reads from end 0. It is global because a
// signal handler can be given no context of its own.
int g_signalPipe[2] = {-1, -1};

// May do no more than async-signal-safe calls, which rules out Qt and logging; write() is allowed.
// The one byte carries the signal number, so the loop can tell SIGINT from SIGTERM.
void onSignal(int signal) {
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop cleanly, after `orderlyEnd`: the handler only writes to
// a pipe, the loop reads it and quits, so nothing unsafe runs inside the signal handler.
void installSignalHandlers(QCoreApplication* app, std::function<void()> orderlyEnd) {
    // Has to come before sigaction(), as the handler needs a valid descriptor. If it fails, both
    // signals keep their default action and end the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier, orderlyEnd] {
        // One signal is enough: a second one adds a byte that nobody reads, so orderlyEnd() runs a
        // single time.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(g_signalPipe[0], &byte, 1);
        CoreLog::info(QStringLiteral("received %1, shutting down").arg(byte == SIGINT ? QStringLiteral("interrupt") : QStringLiteral("terminated")));
        orderlyEnd();
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls such as a blocked write() resume after the handler instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Falls back both when the variable is unset and when it is not a number.
int envInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Writes all of `bytes` to `fd`, however many turns the pipe takes.
void writeWhole(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    // A pipe may take just part of the data, so each turn continues behind the bytes already
    // written. An interrupted call is repeated; other errors end the writing with the rest unsent.
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote > 0) done += wrote;
        else if (errno != EINTR) return;
    }
}

// A core writing as fast as its pipes take it: `megabytes` of lines of about 1 KB, alternately
// on stdout and stderr, then a line on each saying how long the writes took. With `report` set,
// that figure in milliseconds also goes to the file, which appears once the last byte was taken.
void flood(int megabytes, const QString& report) {
    // Blocks the event loop until the reader has taken everything, so traffic, timers and shutdown
    // signals wait until it returns. A line is 1026 bytes, so 1 megabyte (1048576 bytes) takes
    // 1023 lines: after 1022 the count is 1048572, still below the total.
    QElapsedTimer took;
    took.start();
    const QByteArray padding(1000, 'x');
    const qint64 total = qint64(megabytes) << 20;
    qint64 written = 0;
    for (int line = 0; written < total; ++line) {
        const QByteArray text = "INFO[0000] flood " + QByteArray::number(line).rightJustified(7, '0') + ' ' + padding + '\n';
        writeWhole(line % 2 == 0 ? STDOUT_FILENO : STDERR_FILENO, text);
        written += text.size();
    }
    const qint64 ms = took.elapsed();
    const QByteArray done = "INFO[0000] flood done in " + QByteArray::number(ms) + " ms\n";
    writeWhole(STDOUT_FILENO, done);
    writeWhole(STDERR_FILENO, done);
    if (report.isEmpty()) return;
    // Written under another name and renamed when complete, so whoever waits for the report never
    // reads a half-written one.
    QFile file(report + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::number(ms) + '\n');
    file.close();
    file.rename(report);
}

ApiKnobs knobsFromEnvironment() {
    ApiKnobs knobs;
    knobs.selectStatus = envInt("FAKECORE_SELECT_STATUS", 204);
    knobs.refuseAllStatus = envInt("FAKECORE_API_REFUSE", 0);
    knobs.delaySlowMs = envInt("FAKECORE_DELAY_SLOW_MS", 0);
    // Skipping empty parts turns an unset variable into an empty list instead of a list with one
    // empty name.
    knobs.hangingMembers = qEnvironmentVariable("FAKECORE_DELAY_HANG").split(QLatin1Char(','), Qt::SkipEmptyParts);
    knobs.trafficChunks = qEnvironmentVariable("FAKECORE_TRAFFIC_CHUNKS");
    knobs.trafficEndAfter = envInt("FAKECORE_TRAFFIC_END_AFTER", 0);
    bool ok = false;
    const double scale = qEnvironmentVariable("QUILLNET_TIME_SCALE").toDouble(&ok);
    if (ok && scale > 0) {
        knobs.timeScale = scale;
        // A scale of 0.05 gives a chunk every 50 ms. At 0.001 the result would be 1 ms, so the
        // floor of 10 ms applies.
        knobs.trafficIntervalMs = std::max(10, int(std::lround(1000 * scale)));
    }
    return knobs;
}

int fatal(const QString& message) {
    CoreLog::fatal(message);
    return 1;
}

int usage() {
    std::fputs("Usage:\n  libcore run -c <config.json>\n  libcore version\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // The first call starts the clock, so log times count from here and not from the first log
    // line.
    CoreLog::clock();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (args.value(0) == QStringLiteral("version")) {
        std::fputs("libcore stand-in 1.0 (Quillnet tests)\n", stdout);
        return 0;
    }
    if (args.value(0) != QStringLiteral("run")) return usage();
    QString configPath;
    for (int i = 1; i < args.size(); ++i) {
        if ((args.at(i) == QStringLiteral("-c") || args.at(i) == QStringLiteral("--config")) && i + 1 < args.size())
            configPath = args.at(++i);
        else
            return fatal(QStringLiteral("unknown argument: ") + args.at(i));
    }
    if (configPath.isEmpty()) return usage();

    QString error;
    auto config = CoreConfig::load(configPath, &error);
    if (!config) return fatal(error);

    // Declared before the handlers that refer to it and alive until main() returns. A signal
    // during start-up stays in the pipe until exec() runs the loop, and clear() does nothing if
    // set() was never called.
    DesktopProxy desktopProxy;
    installSignalHandlers(&app, [&desktopProxy] { desktopProxy.clear(); });
    Traffic traffic;

    MixedInbound inbound(config->inbound.tag, &traffic);
    if (!inbound.listen(config->inbound.listen, config->inbound.port, &error))
        return fatal(QStringLiteral("start service: start inbound/mixed[%1]: %2").arg(config->inbound.tag, error));
    CoreLog::info(inbound.logPrefix() + QStringLiteral("tcp server started at %1:%2").arg(config->inbound.listen).arg(config->inbound.port));
    // Comes after listen() has succeeded, so the desktop is never pointed at a port that could not
    // be opened.
    if (config->inbound.setSystemProxy) desktopProxy.set(config->inbound.listen, config->inbound.port);

    // Holds pointers to the configuration and the counters, so both are declared earlier and
    // outlive it. Without a controller it is built but does not listen.
    ControlApi api(&*config, &traffic, knobsFromEnvironment());
    if (config->controller) {
        const auto& c = *config->controller;
        if (qEnvironmentVariableIsSet("FAKECORE_NO_API")) {
            CoreLog::error(QStringLiteral("clash-api: not listening (FAKECORE_NO_API)"));
        } else if (!api.listen(c.host, c.port, &error)) {
            return fatal(QStringLiteral("start service: start clash-api: ") + error);
        } else {
            CoreLog::info(QStringLiteral("clash-api: restful api listening at %1:%2").arg(c.host).arg(c.port));
        }
    }

    // Busy traffic as a core at info level reports it: two lines per connection, spread evenly
    // over each second, every line its own write.
    const int linesPerSecond = envInt("FAKECORE_LOG_LINES_PER_S", 0);
    if (linesPerSecond > 0) {
        auto* chatter = new QTimer(&app);
        chatter->setTimerType(Qt::PreciseTimer);
        // A pair is two lines, so the interval is 2000 / rate in ms: 200 lines per second give one
        // pair every 10 ms. At 4000 the interval stops at 1 ms and the pairs per tick rise to 4000
        // * 1 / 2000 = 2. Integer division makes other rates approximate.
        chatter->setInterval(std::max(1, 2000 / linesPerSecond));
        const int pairsPerTick = std::max(1, linesPerSecond * chatter->interval() / 2000);
        QObject::connect(chatter, &QTimer::timeout, &app, [&inbound, pairsPerTick] {
            static quint32 connection = 0;
            for (int i = 0; i < pairsPerTick; ++i, ++connection) {
                // The counter outlives the ticks, so ports run from 20000 to 59999 and site
                // numbers from 0 to 499 before they repeat.
                CoreLog::info(inbound.logPrefix() + QStringLiteral("inbound connection from 127.0.0.1:%1").arg(20000 + connection % 40000));
                CoreLog::info(inbound.logPrefix() + QStringLiteral("inbound connection to site%1.example.com:443").arg(connection % 500));
            }
        });
        chatter->start();
    }

    const int floodMegabytes = envInt("FAKECORE_FLOOD_MB", 0);
    // A zero timer fires once the event loop runs, so the "core started" line below is written
    // before the flood begins.
    if (floodMegabytes > 0)
        QTimer::singleShot(0, &app, [floodMegabytes] { flood(floodMegabytes, qEnvironmentVariable("FAKECORE_FLOOD_REPORT")); });

    const int longLine = envInt("FAKECORE_LONG_LINE_BYTES", 0);
    if (longLine > 0)
        QTimer::singleShot(envInt("FAKECORE_LONG_LINE_AFTER_MS", 0), &app, [longLine] {
            writeWhole(STDERR_FILENO, "INFO[0000] long " + QByteArray(longLine, 'y') + '\n');
        });

    // The fallback is -1 because 0 is a valid value: it ends the core as soon as the loop runs.
    const int exitAfter = envInt("FAKECORE_EXIT_AFTER_MS", -1);
    if (exitAfter >= 0) {
        const int code = envInt("FAKECORE_EXIT_CODE", 1);
        // This path does not call desktopProxy.clear(), which belongs to the signal path alone, so
        // a desktop proxy that was set stays set, as after a crash.
        QTimer::singleShot(exitAfter, &app, [code] {
            CoreLog::error(QStringLiteral("exiting with code %1 (FAKECORE_EXIT_AFTER_MS)").arg(code));
            QCoreApplication::exit(code);
        });
    }

    CoreLog::info(QStringLiteral("core started (%1s)").arg(double(CoreLog::clock().elapsed()) / 1000.0, 0, 'f', 2));
    // Returns the code given to exit(): 0 after a signal, or the configured one after the timed
    // exit.
    return app.exec();
}
