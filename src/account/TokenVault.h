#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

// Where the session token rests between runs. It belongs in the platform's credential store
// (Secret Service on Linux, the credential manager on Windows). Where no credential store
// answers (no session bus, headless machines), the token stays in the preference file, which
// is then made readable by its owner only; that fallback is reported once in the developer log.
namespace TokenVault {

// Puts the token into the credential store. False when the store did not take it in time; the
// caller then keeps the token in the preference file and calls protectPreferenceFile().
QCoro::Task<bool> store(QString token);

// The token from the credential store; nullopt when it has none or does not answer.
QCoro::Task<std::optional<QString>> load();

// Removes the token from the credential store (nothing happens when it holds none).
QCoro::Task<> erase();

// Restricts the preference file to its owner (0600) and says so in the log, once per process.
void protectPreferenceFile();

} // namespace TokenVault
