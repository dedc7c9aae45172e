/*
 * Points the desktop's proxy setting at a host and port by running gsettings once per key, without
 * blocking the event loop. set() fills a queue and next() starts one call from it; the end of each
 * call starts the following one. clear() drops the queue, waits for the call in progress and then
 * switches the proxy off synchronously. An empty m_gsettings marks that set() had nothing to work
 * with, and makes clear() do nothing.
 */
#include "DesktopProxy.h"

#include "CoreLog.h"

#include <QStandardPaths>

void DesktopProxy::set(const QString& host, quint16 port) {
    m_gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (m_gsettings.isEmpty()) return;
    const QString set = QStringLiteral("set");
    const QString base = QStringLiteral("org.gnome.system.proxy");
    m_pending.push_back({set, base + QStringLiteral(".http"), QStringLiteral("enabled"), QStringLiteral("true")});
    for (const char* scheme : {"ftp", "http", "https", "socks"}) {
        const QString schema = base + QLatin1Char('.') + QLatin1String(scheme);
        m_pending.push_back({set, schema, QStringLiteral("host"), host});
        m_pending.push_back({set, schema, QStringLiteral("port"), QString::number(port)});
    }
    m_pending.push_back({set, base, QStringLiteral("use-same-proxy"), QStringLiteral("true")});
    // The mode comes last of the eleven calls, so the proxy is switched to manual after the hosts
    // and ports have been written.
    m_pending.push_back({set, base, QStringLiteral("mode"), QStringLiteral("manual")});
    m_running.setProgram(m_gsettings);
    connect(&m_running, &QProcess::finished, this, [this](int code) {
        if (code != 0) CoreLog::error(QStringLiteral("set system proxy: gsettings %1: exit code %2").arg(m_running.arguments().join(QLatin1Char(' '))).arg(code));
        next();
    });
    CoreLog::info(QStringLiteral("set system proxy: %1:%2").arg(host).arg(port));
    next();
}

void DesktopProxy::next() {
    if (m_pending.empty()) return;
    m_running.setArguments(m_pending.front());
    m_pending.pop_front();
    m_running.start();
}

void DesktopProxy::clear() {
    if (m_gsettings.isEmpty()) return;
    m_pending.clear();
    // The core is on its way out: it waits for the tool, as the real one does.
    m_running.disconnect(this);
    // Without this wait a call still running could write its key after the mode was set to "none".
    m_running.waitForFinished();
    const int code = QProcess::execute(m_gsettings, {QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"), QStringLiteral("none")});
    CoreLog::info(code == 0 ? QStringLiteral("system proxy cleared") : QStringLiteral("clear system proxy: gsettings exit code %1").arg(code));
}
