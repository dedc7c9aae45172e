#pragma once

#include "CoreService.h"
#include "StartupLog.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <functional>
#include <utility>

class CoreProcess;
class GlobalService;
class QProcess;

// The desktop core supervisor: working folders and start-up log, the configuration written
// before each start, the core process and its output, and the shared connection status.
class SingBoxServicePc : public CoreService {
    Q_OBJECT
public:
    explicit SingBoxServicePc(QObject* parent = nullptr);
    ~SingBoxServicePc() override;

    // Where each start gets its configuration text ("" when there is none). It lives beside
    // this layer, so the composition root sets it at start-up.
    static void setConfigSource(std::function<QCoro::Task<QString>()> source);

    QCoro::Task<SingBoxServicePc*> init();
    // Starts and stops take turns in the order they were asked for: one waits until the one
    // before it has ended, so two cores never run at once and none is left unmanaged.
    QCoro::Task<bool> start() override;
    QString startRefusal() const override { return m_refusal; }
    QCoro::Task<> stop() override;
    Operation operation() const override { return m_operation; }
    QCoro::Task<> setSystemProxy() override;
    QCoro::Task<> clearSystemProxy() override;
    QCoro::Task<bool> selectOutbound(QString groupTag, QString outboundTag) override;

    // A desktop proxy setting left pointing at the core's inbound by a run that ended together
    // with its core cuts the user off; with no core of this installation running, it is put back.
    QCoro::Task<> putBackStrandedDesktopProxy();

    // The core's local mixed inbound, which the core points the desktop's proxy setting at.
    static inline const QString kInboundHost = QStringLiteral("127.0.0.1");
    static constexpr quint16 kInboundPort = 17890;

    // One line to the developer log and to the start-up log file.
    void logLine(const QString& message);

    QString baseDir() const { return m_baseDir; }
    QString workingDir() const { return m_workingDir; }
    QString tempDir() const { return m_tempDir; }
    QString logFilePath() const { return m_startupLog.path(); }
    QString configPath() const;
    qint64 corePid() const; // 0 without a core
    // The folder searched as "beside the client" (the client's own folder unless a test moves it).
    void setClientFolder(const QString& dir) { m_clientDir = dir; }

    // The configuration as the core gets it: exactly one local mixed inbound, and the control
    // API locked with `secret`. Other members keep their values and order. Raises when the
    // text is not a JSON object.
    static QString rewriteConfig(const QString& config, const QString& secret);
    // Writes the configuration, rewritten as above where it can be (else as it came), to
    // `path`, readable by this user alone. Returns why the rewrite failed, empty when it did
    // not; raises when the file cannot be written. Runs on any thread.
    static QString writeConfig(const QString& config, const QString& secret, const QString& path);
    // The folders searched for the core executable, in order: an installation's private folder,
    // the current folder, the client's own folder.
    static QStringList coreFolders(const QString& currentDir, const QString& appDir);
    // Where the core executable is: the first of coreFolders that has it, then the search path;
    // the bare name when none has it.
    static QString locateCore(const QString& currentDir, const QString& appDir);
    // The start-up log's time form: local ISO-8601 with milliseconds, and three more digits
    // when the microseconds are not a whole millisecond.
    static QString startupLogTime(qint64 epochMicros);

private:
    static std::function<QCoro::Task<QString>()>& configSource();
    struct TurnAwaiter {
        SingBoxServicePc* self;
        Operation operation;
        bool await_ready() noexcept; // takes the turn when nobody holds it
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    void passTurn();
    QCoro::Task<bool> _start();
    // Ends this supervisor's core and every core of this installation and user left by earlier
    // runs, and waits until they are gone.
    QCoro::Task<> endCores();
    // The executable the core is launched from (see locateCore).
    QString coreExecutable() const;
    // The refusal text when a port the core needs is held by another program; empty when both
    // are free.
    QString takenPortRefusal();
    // The status of the core's first control answer; 0 when it ended or gave none in time.
    QCoro::Task<int> firstControlAnswer(QPointer<QProcess> core);
    GlobalService* global() const;
    void watchProcess(CoreProcess* process);
    // One turn of the core's output: relayed, then the next turn planned, or the exit reported
    // once everything written before it has been relayed.
    void pumpOutput(CoreProcess* process);
    // A bounded part of what the core wrote since the last turn, line by line: both streams to
    // the log viewer, the error stream also to the developer log and the start-up log.
    void relayOutput(CoreProcess* process);
    static QString startupStamp();
    static QByteArray startupLine(const QString& stamp, const QString& message);
    void appendStartup(const QByteArray& lines);
    void onProcessExit(QProcess* process, int code);

    QString m_supportDir;
    QString m_baseDir;
    QString m_workingDir;
    QString m_tempDir;
    StartupLog m_startupLog;
    QString m_clientDir;
    QString m_refusal;
    QPointer<QProcess> m_process;
    Operation m_operation = Operation::None;
    std::deque<std::pair<std::coroutine_handle<>, Operation>> m_waiting;
};
