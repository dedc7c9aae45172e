/*
 * Keeps the session token in a replaceable credential store and turns each outcome into an Answer.
 * Store, load and erase go through backend(); a failed write or read sets a process-wide flag,
 * after which they return at once without asking the store. Writes and removals are limited in
 * time, reads are not. Once the store has taken or returned a token, a hook ties its removal to
 * the clearing of the preference store.
 */
#include "TokenVault.h"

#include "AppSettings.h"
#include "Async.h"
#include "Logger.h"
#include "SpUtil.h"
#include "Timing.h"

#include <QFile>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

namespace TokenVault {

namespace {
const QString kKey = QStringLiteral("session_token");

// The platform's credential store, through QtKeychain.
class KeychainStore : public Store {
public:
    QCoro::Task<Answer> read(QString service, QString key) override {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return run(job);
    }
    QCoro::Task<Answer> write(QString service, QString key, QString token) override {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(token);
        return run(job);
    }
    QCoro::Task<Answer> remove(QString service, QString key) override {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return run(job);
    }

private:
    // Shared end of the three operations. Automatic deletion is off because the error and the text
    // are read from the job after it has finished.
    static QCoro::Task<Answer> run(QKeychain::Job* job) {
        job->setAutoDelete(false);
        // The wait is set up before start(), so a job that finishes quickly is not missed.
        auto finished = qCoro(job, &QKeychain::Job::finished);
        job->start();
        co_await std::move(finished);
        Answer answer;
        if (job->error() == QKeychain::NoError) {
            // Only a read job carries a token. A successful write or removal therefore answers
            // NoToken, which callers must not take for a failure.
            auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job);
            answer.kind = read ? Answer::Kind::Token : Answer::Kind::NoToken;
            if (read) answer.token = read->textData();
        } else if (job->error() == QKeychain::EntryNotFound) {
            answer.kind = Answer::Kind::NoToken;
        } else {
            // The kind stays at its default, Failed.
            answer.detail = QStringLiteral("error %1: %2").arg(int(job->error())).arg(job->errorString());
        }
        // Deferred, because this coroutine may be resumed from within the job's own finished
        // signal.
        job->deleteLater();
        co_return answer;
    }
};

std::unique_ptr<Store>& backend() {
    static std::unique_ptr<Store> store = std::make_unique<KeychainStore>();
    return store;
}

// Once the credential store failed to answer, later calls in this process skip it instead of
// paying the wait again.
bool& unavailable() {
    static bool flag = false;
    return flag;
}

// Clearing the preference store ends the session for good, so the credential goes with it.
void eraseWithStore() {
    static bool hooked = false;
    if (std::exchange(hooked, true)) return;
    SpUtil::onClear([] { erase(); });
}

// The exchange sets the flag and tells whether it was set before, so the warning appears once even
// if several calls fail.
void giveUp(const QString& what, const QString& detail) {
    if (std::exchange(unavailable(), true)) return;
    Log::warning(QStringLiteral("credential store unavailable (%1: %2); the session stays in the preference file, "
                                "readable by its owner only")
                     .arg(what, detail));
}

// Waits for the store at most kKeychainTimeout; the call itself runs on when that passes.
QCoro::Task<Answer> limited(QCoro::Task<Answer> call) {
    try {
        co_return co_await Async::withTimeout(std::move(call), Timing::kKeychainTimeout, QStringLiteral("no answer"));
    } catch (const Async::TimeoutError& e) {
        // A timeout becomes an ordinary Failed answer, so store() handles a silent store like one
        // that reports an error.
        co_return Answer{Answer::Kind::Failed, {}, Log::describe(e)};
    }
}
} // namespace

void setStore(std::unique_ptr<Store> store) {
    backend() = std::move(store);
    // An earlier failure was about the previous store, so the new one gets asked again.
    unavailable() = false;
}

QCoro::Task<bool> store(QString token) {
    if (unavailable()) co_return false;
    const Answer answer = co_await limited(backend()->write(AppSettings::credentialService(), kKey, token));
    if (answer.kind != Answer::Kind::Failed) {
        eraseWithStore();
        co_return true;
    }
    giveUp(QStringLiteral("write"), answer.detail);
    co_return false;
}

QCoro::Task<Answer> load() {
    if (unavailable()) co_return Answer{Answer::Kind::Failed, {}, QStringLiteral("unavailable")};
    Answer answer = co_await backend()->read(AppSettings::credentialService(), kKey);
    // A token left by an earlier run needs the hook too, since store() may not be called in this
    // one.
    if (answer.kind == Answer::Kind::Token) eraseWithStore();
    if (answer.kind == Answer::Kind::Failed) giveUp(QStringLiteral("read"), answer.detail);
    co_return answer;
}

QCoro::Task<> erase() {
    if (unavailable()) co_return;
    co_await limited(backend()->remove(AppSettings::credentialService(), kKey));
}

// Replaces the whole permission set with read and write for the owner. When the file does not
// exist yet, this fails and logs the warning.
void protectPreferenceFile() {
    const QString path = SpUtil::storePath();
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        Log::warning(QStringLiteral("cannot restrict the preference file to its owner: ") + path);
}

} // namespace TokenVault
