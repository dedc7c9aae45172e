#include "TokenVault.h"

#include "Logger.h"
#include "SpUtil.h"
#include "Timing.h"

#include <QFile>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

namespace TokenVault {

namespace {
const QString kService = QStringLiteral("Quillnet");
const QString kKey = QStringLiteral("session_token");

// Once a credential store failed to answer, later calls in this process skip it instead of
// paying the wait again.
bool& unavailable() {
    static bool flag = false;
    return flag;
}

// Runs the job and waits for it at most kKeychainTimeout. The outcome is read before the job
// goes; a job that did not answer in time runs on and deletes itself when it ends.
struct Outcome {
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

QCoro::Task<Outcome> run(QKeychain::Job* job) {
    job->setAutoDelete(false);
    auto finished = qCoro(job, &QKeychain::Job::finished, Timing::duration(Timing::kKeychainTimeout));
    job->start();
    const auto result = co_await std::move(finished);
    Outcome outcome;
    if (!result) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        co_return outcome;
    }
    outcome.answered = true;
    outcome.error = job->error();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job)) outcome.text = read->textData();
    job->deleteLater();
    co_return outcome;
}

// Clearing the preference store ends the session for good, so the credential goes with it.
void eraseWithStore() {
    static bool hooked = false;
    if (std::exchange(hooked, true)) return;
    SpUtil::onClear([] { erase(); });
}

void giveUp(const QString& what, const QString& detail) {
    if (std::exchange(unavailable(), true)) return;
    Log::warning(QStringLiteral("credential store unavailable (%1: %2); the session stays in the preference file, "
                                "readable by its owner only")
                     .arg(what, detail));
}
} // namespace

QCoro::Task<bool> store(QString token) {
    if (unavailable()) co_return false;
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(kKey);
    job->setTextData(token);
    const Outcome outcome = co_await run(job);
    if (outcome.answered && outcome.error == QKeychain::NoError) {
        eraseWithStore();
        co_return true;
    }
    giveUp(QStringLiteral("write"), outcome.answered ? QStringLiteral("error %1").arg(int(outcome.error))
                                                     : QStringLiteral("no answer"));
    co_return false;
}

QCoro::Task<std::optional<QString>> load() {
    if (unavailable()) co_return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(kKey);
    const Outcome outcome = co_await run(job);
    if (outcome.answered && outcome.error == QKeychain::NoError) {
        eraseWithStore();
        co_return outcome.text;
    }
    if (!outcome.answered || outcome.error != QKeychain::EntryNotFound)
        giveUp(QStringLiteral("read"), outcome.answered ? QStringLiteral("error %1").arg(int(outcome.error))
                                                        : QStringLiteral("no answer"));
    co_return std::nullopt;
}

QCoro::Task<> erase() {
    if (unavailable()) co_return;
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(kKey);
    co_await run(job);
}

void protectPreferenceFile() {
    const QString path = SpUtil::storePath();
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        Log::warning(QStringLiteral("cannot restrict the preference file to its owner: ") + path);
}

} // namespace TokenVault
