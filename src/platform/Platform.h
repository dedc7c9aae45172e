#pragma once

#include <QString>

// What differs between the desktop systems the client runs on. Each system has its own
// implementation file (linux/, windows/); only the one for the build's system is compiled.
namespace Platform {

// The file name of the proxy core executable ("libcore" here, "libcore.exe" on Windows).
QString coreExecutableName();

// Forcibly ends every process of the current user whose image name is `imageName`; other
// users' processes are never touched. False with `error` set when the attempt could not be
// made at all; finding nothing to end is not an error.
bool killByImageName(const QString& imageName, QString* error = nullptr);

// True while a process of the current user with this image name is alive. One that has ended
// but was not yet collected by its parent holds nothing any more and does not count.
bool isImageRunning(const QString& imageName);

} // namespace Platform
