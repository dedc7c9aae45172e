#include "SingBoxServicePc.h"

#include "Async.h"
#include "ClashApiService.h"
#include "GlobalService.h"
#include "Json.h"
#include "Logger.h"
#include "OffThread.h"
#include "Overlay.h"
#include "Platform.h"
#include "ServiceRegistry.h"
#include "SignalLatch.h"
#include "StorageError.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaMethod>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTimer>

#include <QCoroTimer>

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Set on a core process that is being ended on purpose, so its exit is not a lost connection.
constexpr const char* kStopRequested = "quillnetStopRequested";
constexpr int kSecretBytes = 16;

QString newSecret() {
    QByteArray bytes(kSecretBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), kSecretBytes / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

QString withoutTrailingNewline(QString text) {
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

// A busy core writes a line at a time. Its output is taken at most this often, so that a
// hundred lines cost one wake-up and one write to each log instead of a hundred.
constexpr int kOutputPauseMs = 100;
// What one turn takes of each stream: a core that writes faster than this is relayed in turns,
// and what its queue cannot hold meanwhile is dropped with a count.
constexpr qsizetype kTurnBytes = 64 * 1024;
// How long output still in flight when the core ends may take to arrive: a program the core
// started can hold its streams open past its end.
constexpr int kExitDrainMs = 1000;

// The text as the core wrote it, cut after each line feed; a last piece without one stays whole.
QStringList linesOf(const QString& text) {
    QStringList lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(from, next - from);
        from = next;
    }
    return lines;
}

} // namespace

// The core's process, with its output streams and what they need: a decoder each, so that a
// character split across two takes survives, the pause between two takes, and the exit code
// held back until the output written before the exit has been relayed.
class CoreProcess : public QProcess {
public:
    explicit CoreProcess(QObject* parent) : QProcess(parent) {
        pause.setSingleShot(true);
        pause.setInterval(kOutputPauseMs);
    }
    Platform::ChildOutput output;
    std::array<QStringDecoder, 2> decoders{QStringDecoder(QStringDecoder::Utf8), QStringDecoder(QStringDecoder::Utf8)};
    std::array<QString, 2> partials; // the start of a line a turn ended in
    QTimer pause;
    std::optional<int> heldExitCode;
    QElapsedTimer sinceExit;
};

std::function<QCoro::Task<QString>()>& SingBoxServicePc::configSource() {
    static std::function<QCoro::Task<QString>()> source;
    return source;
}

void SingBoxServicePc::setConfigSource(std::function<QCoro::Task<QString>()> source) { configSource() = std::move(source); }

SingBoxServicePc::SingBoxServicePc(QObject* parent) : CoreService(parent), m_clientDir(QCoreApplication::applicationDirPath()) {}

SingBoxServicePc::~SingBoxServicePc() {
    // Destroying a running QProcess kills the core outright, and a killed core cannot put the
    // system proxy back. At exit, ask it to end and give it the stop pause to do so.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->setProperty(kStopRequested, true);
        m_process->disconnect(this);
        m_process->terminate();
        m_process->waitForFinished(Timing::limit(Timing::kStopPause));
        relayOutput(static_cast<CoreProcess*>(m_process.data()));
    }
}

GlobalService* SingBoxServicePc::global() const {
    if (auto* owner = qobject_cast<GlobalService*>(parent())) return owner;
    return ServiceRegistry::find<GlobalService>();
}

QCoro::Task<SingBoxServicePc*> SingBoxServicePc::init() {
    m_supportDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QDir support(m_supportDir);
    m_baseDir = support.filePath(QStringLiteral("Core"));
    m_workingDir = support.filePath(QStringLiteral("Working"));
    m_tempDir = support.filePath(QStringLiteral("Tmp"));

    QString problem;
    if (!m_startupLog.start(support.filePath(QStringLiteral("startup_debug.log")), &problem))
        Log::warning(QStringLiteral("cannot empty the start-up log: ") + problem);

    logLine(QStringLiteral("Service initialized. BaseDir: ") + m_baseDir);
    Log::info(QStringLiteral("baseDir directory: ") + m_baseDir);
    Log::info(QStringLiteral("workingDir directory: ") + m_workingDir);
    Log::info(QStringLiteral("tempDir directory: ") + m_tempDir);
    for (const QString& dir : {m_supportDir, m_workingDir, m_tempDir}) {
        if (!QDir().mkpath(dir)) Log::warning(QStringLiteral("cannot create folder ") + dir);
    }
    co_return this;
}

QString SingBoxServicePc::configPath() const { return QDir(m_workingDir).filePath(QStringLiteral("config.json")); }

qint64 SingBoxServicePc::corePid() const { return m_process ? m_process->processId() : 0; }

bool SingBoxServicePc::TurnAwaiter::await_ready() noexcept {
    if (self->m_operation != Operation::None) return false;
    self->m_operation = operation;
    return true;
}

void SingBoxServicePc::TurnAwaiter::await_suspend(std::coroutine_handle<> waiter) { self->m_waiting.emplace_back(waiter, operation); }

void SingBoxServicePc::passTurn() {
    if (m_waiting.empty()) {
        m_operation = Operation::None;
        return;
    }
    const auto [waiter, operation] = m_waiting.front();
    m_waiting.pop_front();
    m_operation = operation;
    // From the event loop, not from inside the operation that is just ending.
    QMetaObject::invokeMethod(this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<bool> SingBoxServicePc::start() {
    co_await TurnAwaiter{this, Operation::Start};
    bool launched = false;
    std::exception_ptr failure;
    try {
        launched = co_await _start();
    } catch (...) {
        failure = std::current_exception();
    }
    passTurn();
    if (failure) std::rethrow_exception(failure);
    co_return launched;
}

QCoro::Task<> SingBoxServicePc::stop() {
    co_await TurnAwaiter{this, Operation::Stop};
    co_await endCores();
    co_await clearSystemProxy();
    passTurn();
}

QCoro::Task<bool> SingBoxServicePc::_start() {
    m_refusal.clear();
    logLine(QStringLiteral("Starting service..."));
    if (!configSource()) throw std::logic_error("no configuration source set");
    const QString config = co_await configSource()();
    if (config.isEmpty()) {
        showToast(QStringLiteral("当前没有节点"), Overlay::Error);
        co_return false;
    }

    // A fresh key for every run of the core: anything else on this machine that can reach the
    // loopback port still cannot steer the core.
    const QString secret = newSecret();
    ClashApiService::setSecret(secret);
    const QString path = configPath();
    // Decoding, rewriting and writing a configuration of megabytes takes longer than a frame.
    const QString rewriteFailure = co_await Async::runOffThread([config, secret, path] { return writeConfig(config, secret, path); });
    if (!rewriteFailure.isEmpty()) {
        logLine(QStringLiteral("Failed to modify inbounds config: ") + rewriteFailure);
        Log::warning(QStringLiteral("inbound rewrite failed, the configuration is used as it came: ") + rewriteFailure);
    }

    // A core still running, ours or one left by a client that did not end in order, holds the
    // ports the new one needs.
    QCoro::Task<> ended = endCores();
    co_await std::move(ended);
    // Anything else on the ports would make the core exit at once; its owner is left alone.
    m_refusal = takenPortRefusal();
    if (!m_refusal.isEmpty()) co_return false;

    const QString executable = coreExecutable();
    if (QFileInfo(executable).isRelative())
        Log::warning(QStringLiteral("no %1 in %2 nor on the search path (PATH)")
                         .arg(Platform::coreExecutableName(), coreFolders(QDir::currentPath(), m_clientDir).join(QStringLiteral(", "))));
    logLine(QStringLiteral("Starting libcore process: %1 run -c %2").arg(executable, path));

    // Started directly with an argument list, never through a shell: the path holds the
    // user's folder name, which a shell would read as syntax.
    auto* process = new CoreProcess(this);
    process->setProgram(executable);
    process->setArguments({QStringLiteral("run"), QStringLiteral("-c"), path});
    SignalLatch launched;
    connect(process, &QProcess::started, &launched, &SignalLatch::trigger);
    connect(process, &QProcess::errorOccurred, &launched, &SignalLatch::trigger);
    QString streamFailure;
    if (process->output.attach(process, &streamFailure)) {
        // A client that dies without stopping it (a crash, a kill) must not leave a core behind.
        Platform::endWithClient(process);
        watchProcess(process);
        m_process = process;
        process->start();
        process->output.childStarted();
    }
    QPointer<QProcess> guard(process);
    const auto reportFailure = [this](const QString& failure) {
        Log::error(QStringLiteral("libcore could not be started: ") + failure);
        logLine(QStringLiteral("Failed to start libcore process: ") + failure);
    };
    const QString endedAtOnce = QStringLiteral("the core ended right after starting");
    if (process->state() == QProcess::Starting) co_await launched.wait(std::chrono::milliseconds(-1));
    if (!guard || guard->state() != QProcess::Running) {
        // Either it could not be launched, or it ended before we got here: in both cases
        // there is no core to report as connected.
        const QString failure = !streamFailure.isEmpty()                               ? QStringLiteral("no pipe for its output: ") + streamFailure
                                : guard && guard->error() == QProcess::FailedToStart ? guard->errorString()
                                                                                     : endedAtOnce;
        reportFailure(failure);
        if (m_process == guard) m_process = nullptr;
        if (guard) {
            guard->disconnect(this);
            guard->deleteLater();
        }
        co_return false;
    }
    logLine(QStringLiteral("Process started with PID: %1").arg(process->processId()));

    // A core that refuses the control key can be neither switched nor measured nor watched:
    // connected in name only. Its first answer tells; one that gives none in time is trusted.
    const int answer = co_await firstControlAnswer(guard);
    if (answer == 401 || answer == 403) {
        reportFailure(QStringLiteral("its control API refuses the key (HTTP %1)").arg(answer));
        co_await endCores();
        co_return false;
    }
    if (!guard || guard->state() != QProcess::Running) {
        reportFailure(endedAtOnce);
        co_return false;
    }

    co_await setSystemProxy();
    co_return true;
}

QCoro::Task<int> SingBoxServicePc::firstControlAnswer(QPointer<QProcess> core) {
    QElapsedTimer waited;
    waited.start();
    while (core && core->state() == QProcess::Running) {
        if (const int status = co_await ClashApiService::probeControl(); status != 0) co_return status;
        if (waited.elapsed() >= Timing::limit(Timing::kControlAnswerWait)) break;
        co_await Async::sleep(Timing::kStatusPoll);
    }
    co_return 0;
}

void SingBoxServicePc::watchProcess(CoreProcess* process) {
    connect(&process->pause, &QTimer::timeout, this, [this, process] { pumpOutput(process); });
    process->output.notifyOnce([process] { process->pause.start(); });
    connect(process, &QProcess::finished, this, [this, process](int code) {
        // Whatever the core wrote before it ended comes before the line that says it ended.
        process->heldExitCode = code;
        process->sinceExit.start();
        pumpOutput(process);
    });
}

void SingBoxServicePc::pumpOutput(CoreProcess* process) {
    relayOutput(process);
    Platform::ChildOutput& output = process->output;
    const bool more = output.holds(Platform::ChildOutput::Output) || output.holds(Platform::ChildOutput::Error);
    if (process->heldExitCode && !more && (output.ended() || process->sinceExit.hasExpired(kExitDrainMs))) {
        onProcessExit(process, *process->heldExitCode);
        return;
    }
    // The rest after a pause, so that a flood costs the interface a bounded share of its time;
    // after the exit, also to give up on streams a left-over program holds open.
    if (more || process->heldExitCode) process->pause.start();
    if (!more) output.notifyOnce([process] { process->pause.start(); });
}

void SingBoxServicePc::relayOutput(CoreProcess* process) {
    const bool viewed = isSignalConnected(QMetaMethod::fromSignal(&CoreService::logLines));
    QStringList entries;
    for (const auto stream : {Platform::ChildOutput::Output, Platform::ChildOutput::Error}) {
        const bool isError = stream == Platform::ChildOutput::Error;
        Platform::ChildOutput::Taken taken = process->output.take(stream, kTurnBytes);
        QStringDecoder& decoder = process->decoders[stream];
        QString& partial = process->partials[stream];
        if (taken.dropped > 0) {
            // The cut can fall inside a character or a line: what came before it is gone anyway.
            decoder = QStringDecoder(QStringDecoder::Utf8);
            partial.clear();
            const QString what = isError ? QStringLiteral("error stream") : QStringLiteral("output");
            logLine(QStringLiteral("%1 bytes of the core's %2 dropped: it wrote faster than they could be relayed").arg(taken.dropped).arg(what));
            entries << QStringLiteral("…（核心输出过快，已丢弃 %1 字节）").arg(taken.dropped);
        }
        QString text = std::exchange(partial, {}) + decoder(taken.bytes);
        // A turn that ends inside a line leaves the piece for the next turn, which brings the
        // rest; only a line longer than a turn is relayed in pieces.
        if (process->output.holds(stream) && !text.endsWith(QLatin1Char('\n'))) {
            const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n')) + 1;
            if (text.size() - lineStart < kTurnBytes) {
                partial = text.mid(lineStart);
                text.truncate(lineStart);
            }
        }
        if (text.isEmpty()) continue;
        // Each line as if it had come on its own: an entry of the log viewer and, for the error
        // stream, a line of the developer log and one of the start-up log, each log written once
        // for the whole turn.
        const QStringList lines = linesOf(text);
        if (viewed)
            for (const QString& line : lines) entries << Log::mask(withoutTrailingNewline(line));
        if (!isError) continue;
        const QString stamp = startupStamp();
        QByteArray startup;
        Log::Batch batch;
        for (const QString& line : lines) {
            const QString message = QStringLiteral("stderr: ") + withoutTrailingNewline(line);
            Log::info(QStringLiteral("libcore ") + message);
            Log::info(message);
            startup += startupLine(stamp, message);
        }
        appendStartup(startup);
    }
    if (viewed && !entries.isEmpty()) Q_EMIT logLines(entries);
}

void SingBoxServicePc::onProcessExit(QProcess* process, int code) {
    Log::info(QStringLiteral("libcore process exited with code %1").arg(code));
    logLine(QStringLiteral("Process exited with code %1").arg(code));
    const bool current = m_process == process;
    if (current) m_process = nullptr;
    const bool onPurpose = process->property(kStopRequested).toBool();
    process->deleteLater();

    // A core that dies by itself must not leave the screen saying "connected".
    GlobalService* g = global();
    if (current && !onPurpose && g && g->connectionStatus() == ConnectionStatus::Started) {
        Log::warning(QStringLiteral("the core ended while connected"));
        g->setProxyEnabled(false, true);
        g->setConnectionStatus(ConnectionStatus::Stopped, true);
        showToast(QStringLiteral("连接已断开，请重试"), Overlay::Error);
    }
    // A core that did not end in order could not put the desktop's proxy setting back; left
    // pointing at the dead inbound, it would cut the user off from the network.
    if (current && !onPurpose) {
        logLine(QStringLiteral("The core ended unasked; the desktop proxy is put back if it points at it"));
        Platform::putDesktopProxyBack(kInboundHost, kInboundPort); // not awaited: the loop goes on
    }
}

QCoro::Task<> SingBoxServicePc::endCores() {
    // Our own core gets the chance to clean up (its system proxy setting) before anything forceful.
    if (QPointer<QProcess> process = std::exchange(m_process, nullptr)) {
        process->setProperty(kStopRequested, true);
        SignalLatch ended;
        connect(process, &QProcess::finished, &ended, &SignalLatch::trigger);
        process->terminate();
        if (process->state() != QProcess::NotRunning) co_await ended.wait(std::chrono::milliseconds(Timing::limit(Timing::kStopPause)));
    }
    // Whatever is left, including cores of earlier runs, is ended by force: only those this
    // installation launches, and only our own user's. Another client's core is none of ours.
    const QString executable = coreExecutable();
    QString failure;
    const int forced = Platform::killByExecutable(executable, &failure);
    if (forced < 0) {
        Log::error(QStringLiteral("Error killing libcore process: ") + failure);
        co_return;
    }
    QElapsedTimer waited;
    waited.start();
    while (Platform::isExecutableRunning(executable)) {
        if (waited.elapsed() >= Timing::kCoresGoneLimit) {
            Log::warning(QStringLiteral("ended cores are still there; a new core may find its ports taken"));
            break;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(Timing::kCoresGonePoll));
    }
    // A core ended by force cannot put the desktop's proxy setting back itself.
    if (forced > 0) {
        co_await Platform::putDesktopProxyBack(kInboundHost, kInboundPort);
    }
}

QString SingBoxServicePc::coreExecutable() const { return locateCore(QDir::currentPath(), m_clientDir); }

QString SingBoxServicePc::takenPortRefusal() {
    for (const quint16 port : {kInboundPort, ClashApiService::kPort}) {
        // Binding is the one sure test of "free"; the probe lets go of the port at once.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port)) continue;
        if (probe.serverError() != QAbstractSocket::AddressInUseError) {
            Log::warning(QStringLiteral("cannot tell whether port %1 is free: %2").arg(port).arg(probe.errorString()));
            continue;
        }
        const std::optional<Platform::PortOwner> owner = Platform::portOwner(port);
        const QString name = owner && !owner->name.isEmpty() ? owner->name : QStringLiteral("未知程序");
        logLine(QStringLiteral("Port %1 is held by another program: %2, pid %3%4; no core launched")
                 .arg(port)
                 .arg(name, owner ? QString::number(owner->pid) : QStringLiteral("unknown"),
                      owner && !owner->executable.isEmpty() ? QStringLiteral(", ") + owner->executable : QString()));
        return QStringLiteral("端口 %1 已被其他程序占用（%2），请关闭该程序后重试").arg(port).arg(name);
    }
    return {};
}

QCoro::Task<> SingBoxServicePc::putBackStrandedDesktopProxy() {
    // Reading every process's executable link takes milliseconds per few hundred processes,
    // while start-up draws the home page.
    const QString executable = coreExecutable();
    if (co_await Async::runOffThread([executable] { return Platform::isExecutableRunning(executable); })) {
        Log::info(QStringLiteral("a core of this installation still runs; the desktop proxy setting is left to it"));
        co_return;
    }
    if (co_await Platform::putDesktopProxyBack(kInboundHost, kInboundPort))
        Log::info(QStringLiteral("the desktop proxy setting still pointed at %1:%2, left by a run that ended together with its core; "
                                 "switched off before a connection could start").arg(kInboundHost).arg(kInboundPort));
}

QCoro::Task<> SingBoxServicePc::setSystemProxy() {
    GlobalService* g = global();
    g->setProxyEnabled(true, true);
    g->setConnectionStatus(ConnectionStatus::Started, true);
    co_return;
}

QCoro::Task<> SingBoxServicePc::clearSystemProxy() {
    GlobalService* g = global();
    g->setProxyEnabled(false, true);
    g->setConnectionStatus(ConnectionStatus::Stopped, true);
    co_return;
}

QCoro::Task<bool> SingBoxServicePc::selectOutbound(QString groupTag, QString outboundTag) {
    Q_UNUSED(groupTag) // the core has one selector group, "select"
    const bool result = co_await ClashApiService::changeSelect(outboundTag);
    Log::info(QStringLiteral("selectOutbound select %1 -> response val: %2").arg(outboundTag, result ? QStringLiteral("true") : QStringLiteral("false")));
    co_return result;
}

void SingBoxServicePc::logLine(const QString& message) {
    Log::info(message);
    appendStartup(startupLine(startupStamp(), message));
}

QString SingBoxServicePc::startupStamp() {
    return startupLogTime(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

QByteArray SingBoxServicePc::startupLine(const QString& stamp, const QString& message) {
    return (stamp + QLatin1Char(' ') + Log::mask(message) + QLatin1Char('\n')).toUtf8();
}

// Nothing goes to a start-up log that could not be started: the developer log has the lines.
void SingBoxServicePc::appendStartup(const QByteArray& lines) {
    if (!m_startupLog.isStarted()) return;
    QString problem;
    if (!m_startupLog.append(lines, &problem)) std::fprintf(stderr, "Failed to write log: %s\n", qPrintable(problem));
}

QString SingBoxServicePc::rewriteConfig(const QString& config, const QString& secret) {
    const QByteArray utf8 = config.toUtf8();
    Json document = Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    if (!document.is_object()) throw std::runtime_error("the configuration is not a JSON object");
    Json inbound = Json::object();
    inbound["listen"] = kInboundHost.toStdString();
    inbound["listen_port"] = kInboundPort;
    inbound["tag"] = "mixed-in";
    inbound["type"] = "mixed";
    inbound["sniff"] = true;
    inbound["sniff_override_destination"] = true;
    inbound["set_system_proxy"] = true;
    document["inbounds"] = Json::array({inbound});
    if (!secret.isEmpty()) document["experimental"]["clash_api"]["secret"] = secret.toStdString();
    return QString::fromStdString(document.dump());
}

QString SingBoxServicePc::writeConfig(const QString& config, const QString& secret, const QString& path) {
    QString text = config;
    QString rewriteFailure;
    try {
        text = rewriteConfig(config, secret);
    } catch (const std::exception& e) {
        rewriteFailure = Log::describe(e);
    }
    QSaveFile file(path);
    // The file carries the control key: only this user may read it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(text.toUtf8()) < 0 || !file.commit())
        throw StorageError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    return rewriteFailure;
}

QStringList SingBoxServicePc::coreFolders(const QString& currentDir, const QString& appDir) {
    // The installation's own core comes first: a program of the same name that happens to lie
    // in the folder the client was started from is not the one installed with it.
    QStringList folders{Platform::privateFolder(appDir), currentDir, appDir};
    folders.removeAll(QString());
    folders.removeDuplicates();
    return folders;
}

QString SingBoxServicePc::locateCore(const QString& currentDir, const QString& appDir) {
    const QString name = Platform::coreExecutableName();
    for (const QString& dir : coreFolders(currentDir, appDir)) {
        const QFileInfo candidate(QDir(dir).filePath(name));
        if (candidate.isFile()) return candidate.absoluteFilePath();
    }
    const QString bare = QStringLiteral("libcore");
    const QString found = QStandardPaths::findExecutable(bare);
    return found.isEmpty() ? bare : found;
}

QString SingBoxServicePc::startupLogTime(qint64 epochMicros) {
    const qint64 millis = epochMicros >= 0 ? epochMicros / 1000 : (epochMicros - 999) / 1000;
    const int extraMicros = int(epochMicros - millis * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (extraMicros != 0) text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    return text;
}
