#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>

// Where the session token rests between runs. It belongs in the platform's credential store
// (Secret Service on Linux, the credential manager on Windows), under the entry named by
// AppSettings::credentialService(). Where no credential store answers (no session bus, headless
// machines), the token stays in the preference file, which is then made readable by its owner
// only; that fallback is reported once in the developer log.
namespace TokenVault {

// What the credential store said about the token.
struct Answer {
    enum class Kind {
        Token,   // here it is
        NoToken, // the store answered that it holds none
        Failed,  // the store answered with an error: it may hold one, it cannot say
    };
    Kind kind = Kind::Failed;
    QString token;
    QString detail; // what went wrong, for the log
};

// The credential store behind the vault: the platform's own, or a stand-in a test puts in its
// place. Each call runs until the store answers, however long that takes.
class Store {
public:
    virtual ~Store() = default;
    virtual QCoro::Task<Answer> read(QString service, QString key) = 0;
    virtual QCoro::Task<Answer> write(QString service, QString key, QString token) = 0; // NoToken on success
    virtual QCoro::Task<Answer> remove(QString service, QString key) = 0;
};
void setStore(std::unique_ptr<Store> store);

// Puts the token into the credential store. False when the store did not take it in time; the
// caller then keeps the token in the preference file and calls protectPreferenceFile().
QCoro::Task<bool> store(QString token);

// Asks the credential store for the token and waits for its answer without a limit: a store
// may be waiting for the user to unlock it. A caller that cannot wait puts its own limit
// around this call and lets it run on.
QCoro::Task<Answer> load();

// Removes the token from the credential store (nothing happens when it holds none).
QCoro::Task<> erase();

// Restricts the preference file to its owner (0600) and says so in the log, once per process.
void protectPreferenceFile();

} // namespace TokenVault
