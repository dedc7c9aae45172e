#pragma once

#include <QString>

#include <exception>

// The developer log: levelled lines to stderr and to a rotating file in the data folder.
// Secrets never reach it: code that holds a secret (the session token) registers it here and
// every line, including Qt's own messages, is masked before it is written anywhere.
namespace Log {

void debug(const QString& message);
void info(const QString& message);
void warning(const QString& message);
void error(const QString& message);

// Installs the message handler; lines go to <dir>/quillnet.log (rotated at 2 MiB, one old file
// kept as quillnet.log.1). Without install() lines only go to stderr.
void install(const QString& dir);
QString filePath();

// Masks every later occurrence of `secret` (at least 8 characters) as "***" for the rest of
// the process: an old token is still a secret after sign-out.
void registerSecret(const QString& secret);
QString mask(QString line);

// Lines logged on this thread while a Batch lives go out when it ends, in one write to each
// destination: code that logs many lines at once pays for one write instead of one per line.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

// A caught exception's message, for a log line.
inline QString describe(const std::exception& e) { return QString::fromUtf8(e.what()); }

} // namespace Log
