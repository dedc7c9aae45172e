#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <deque>

// What the real core does with "set_system_proxy" on a Linux desktop that has gsettings: it
// points GNOME's proxy setting at its inbound on start and switches it off again only when it
// ends in order. A killed core leaves the setting as it was, pointing at nothing.
class DesktopProxy : public QObject {
public:
    // Starts the gsettings calls one after another while the core serves; nothing happens when
    // gsettings is not installed.
    void set(const QString& host, quint16 port);
    // Switches off what set() switched on (dropping what set() still had to do), and returns
    // once that is done; nothing when set() did nothing.
    void clear();

private:
    void next();

    QString m_gsettings;
    std::deque<QStringList> m_pending;
    QProcess m_running;
};
