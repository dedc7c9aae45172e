#include "Platform.h"

#include "Logger.h"

#include <QProcess>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace {

// xdg-open answers at once for most handlers; a few keep it running for as long as the opened
// program runs. Still running after this long, it has found its handler and counts as done.
constexpr int kHandlerFoundMs = 5000;
// What is kept of the handler's complaint for the message.
constexpr qsizetype kComplaintChars = 300;

// Filled by whichever comes first: the exit, a failure to start, the time limit.
struct Outcome {
    bool done = false;
    QString failure;
    std::coroutine_handle<> waiter;

    void settle(QString why) {
        if (done) return;
        done = true;
        failure = std::move(why);
        if (auto resume = std::exchange(waiter, nullptr)) resume.resume();
    }
};

// The awaiting coroutine owns the outcome.
struct OutcomeAwaiter {
    Outcome* outcome;
    bool await_ready() const noexcept { return outcome->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { outcome->waiter = waiter; }
    QString await_resume() const { return outcome->failure; }
};

} // namespace

namespace Platform {

QCoro::Task<QString> openExternally(QUrl url) {
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    auto outcome = std::make_shared<Outcome>();
    // Lives until xdg-open ends, however long the handler keeps it: never killed under a program
    // the user is working in. Run with an argument list: the address is never read by a shell.
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({target});
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [outcome, process](int code, QProcess::ExitStatus status) {
        const QString complaint = QString::fromLocal8Bit(process->readAllStandardError()).trimmed().left(kComplaintChars);
        process->deleteLater();
        if (status == QProcess::NormalExit && code == 0) return outcome->settle({});
        const QString why = status == QProcess::NormalExit ? QStringLiteral("xdg-open exited with code %1").arg(code) : QStringLiteral("xdg-open crashed");
        outcome->settle(complaint.isEmpty() ? why : why + QStringLiteral(": ") + complaint);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [outcome, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        outcome->settle(QStringLiteral("cannot run xdg-open: ") + process->errorString());
        process->deleteLater();
    });
    QTimer::singleShot(kHandlerFoundMs, process, [outcome] { outcome->settle({}); });
    process->start();
    const QString failure = co_await OutcomeAwaiter{outcome.get()};
    if (!failure.isEmpty()) Log::warning(QStringLiteral("the desktop did not open %1: %2").arg(target, failure));
    co_return failure;
}

} // namespace Platform
