#pragma once

#include "Platform.h"

#include <memory>

// The system's half of ChildOutput: two pipes that take the child's standard output and error,
// and a blocking read that another thread can wake.
namespace Platform::pipes {

struct Release {
    void operator()(ChildOutput::Pipes* pipes) const;
};
using Handle = std::unique_ptr<ChildOutput::Pipes, Release>;

// Before `process` starts: its output and error streams go into the pipes.
Handle create(QProcess* process, QString* error);
// Once the child runs: the parent's copies of the writing ends are closed.
void childStarted(ChildOutput::Pipes& pipes);
// Blocks until `stream` has bytes (their count), has ended (0), or wake() was called (-1).
qint64 read(ChildOutput::Pipes& pipes, int stream, char* buffer, qint64 size);
// Makes every read, present and future, return -1.
void wake(ChildOutput::Pipes& pipes);

} // namespace Platform::pipes
