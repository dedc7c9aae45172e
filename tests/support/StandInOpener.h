#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// The desktop's handler as a test sees it: an `xdg-open` first on the search path that writes
// each address it is given to a list and exits with the code it was made with (3 is xdg-open's
// "no method available"). The search path is put back when it goes.
class StandInOpener {
public:
    explicit StandInOpener(int exitCode) : m_path(qgetenv("PATH")) {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n%2\nexit %3\n")
                         .arg(listPath(), exitCode == 0 ? QString() : QStringLiteral("echo 'xdg-open: no method available for opening it' >&2"))
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_path);
    }
    ~StandInOpener() { qputenv("PATH", m_path); }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // What it was given, one call a line.
    QStringList opened() const {
        QFile list(listPath());
        if (!list.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString listPath() const { return m_dir.filePath(QStringLiteral("opened")); }

    QTemporaryDir m_dir;
    QByteArray m_path;
};
