#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

// Chooses the backend's base URL once per process: the content of the remote host file when it
// can be had, the built-in default otherwise; then installs it in the backend client.
class ApiHostProvider {
public:
    static ApiHostProvider* instance();

    // A host file larger than this is refused (logged) as if it could not be had.
    static constexpr qint64 kMaxHostFileBytes = 4 * 1024;

    // Resolves the host on the first call and returns the same host on every later one.
    static QCoro::Task<QString> init();

    std::optional<QString> host;
    bool initialized = false;

private:
    ApiHostProvider() = default;
    // The trimmed host file on a 200 reply; "" on anything else. Silent but for a refused size.
    static QCoro::Task<QString> _readHostFile();
};
