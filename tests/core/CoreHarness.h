#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

// The stand-in core run directly by a test, on the client's fixed ports (17890, 33564).
class RunningCore {
public:
    // A configuration with the selector "select" and members whose measured delays are
    // HK-auto 850 ms, JP-auto 0 ms, SG-auto 6001 ms, auto 63 ms (through HK-01) and US-auto none.
    static QString sampleConfig(const QString& secret);

    // Starts `libcore run -c` on `config` with extra environment `knobs` and waits until its
    // control API listens. The core runs on the test's time scale; `executable` is the built
    // stand-in unless a test runs a copy of it from elsewhere.
    explicit RunningCore(const QString& config, const QStringList& knobs = {}, const QString& executable = {});
    ~RunningCore();

    bool ready() const { return m_ready; }
    QString errorOutput() const { return QString::fromUtf8(m_stderr); }
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_stderr;
    bool m_ready = false;
};

// A plain HTTP server on loopback that answers every request with `body` (for traffic through
// the proxy). Returns the port.
class LoopbackSite {
public:
    explicit LoopbackSite(QByteArray body);
    ~LoopbackSite();
    quint16 port() const;
    int hits() const;

private:
    struct Impl;
    Impl* d;
};

// GET http://127.0.0.1:<port>/ through the mixed inbound on 127.0.0.1:17890; the body or empty.
QByteArray fetchThroughProxy(quint16 port);

// Traffic reports come every 50 ms in tests; two that reach a busy test loop together arrive as
// one read and are skipped as a whole. So fetch from `site` through the proxy, again and again,
// until `shown` holds (at most 20 rounds); false when it never did.
bool fetchUntil(LoopbackSite& site, const std::function<bool()>& shown);

// The live cores this test process started (its own children named libcore).
QList<qint64> ownCores();

// True when none of them is left; cores of anyone else (a client the user runs) do not count.
bool noCoreLeft();

// A hostile control API on 127.0.0.1:33564, served from a thread of its own so that it goes on
// while the test's interface thread stalls. Every request gets `head`, then `piece` again and
// again, as fast as the connection takes it, until the client lets go; then the next request.
class FloodingControlApi {
public:
    FloodingControlApi(QByteArray head, QByteArray piece);
    ~FloodingControlApi();
    bool listening() const { return m_listener >= 0; }
    qint64 sent() const { return m_sent.load(); } // bytes the clients took, over all requests
    int requests() const { return m_requests.load(); }

private:
    void run();
    void serve(int connection);

    QByteArray m_head;
    QByteArray m_piece;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
    std::vector<std::thread> m_connections; // touched by the accepting thread only, until it ends
};
