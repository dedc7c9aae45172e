/*
 * Gives tests a live core process, traffic to send through it, and a fake control API. RunningCore
 * writes its configuration to a temporary folder, launches the executable and judges readiness by
 * the process's stderr; LoopbackSite and the fetch helpers then push HTTP through that core's
 * mixed inbound. Those parts depend on the Qt event loop of the thread that uses them, while
 * FloodingControlApi uses raw sockets and its own threads. It binds the port that sampleConfig
 * gives the core's control API, so the two cannot listen there together.
 */
#include "CoreHarness.h"

#include "Timing.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The secret goes in as is, so it must need no JSON escaping. Tests adapt the result by plain text
// replacement, such as on "listen_port":17890}, so spacing and key order matter here.
QString RunningCore::sampleConfig(const QString& secret) {
    return QStringLiteral(R"({"log":{"level":"info"},
"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":17890}],
"outbounds":[{"type":"selector","tag":"select","outbounds":["auto","HK-auto","JP-auto","SG-auto","US-auto"]},
 {"type":"urltest","tag":"auto","outbounds":["HK-01","US-01"]},
 {"type":"urltest","tag":"HK-auto","outbounds":["HK-01"],"x_delay_ms":850},
 {"type":"urltest","tag":"JP-auto","outbounds":["JP-01"],"x_delay_ms":0},
 {"type":"urltest","tag":"SG-auto","outbounds":["SG-01"],"x_delay_ms":6001},
 {"type":"urltest","tag":"US-auto","outbounds":["US-01"]},
 {"type":"direct","tag":"HK-01","x_delay_ms":63},{"type":"direct","tag":"JP-01"},{"type":"direct","tag":"SG-01"},
 {"type":"direct","tag":"US-01"},{"type":"direct","tag":"direct"}],
"experimental":{"clash_api":{"external_controller":"127.0.0.1:33564","secret":"%1"}}})")
        .arg(secret);
}

RunningCore::RunningCore(const QString& config, const QStringList& knobs, const QString& executable) {
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("config.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(config.toUtf8());
    // Closing flushes the buffered text, so the child finds the whole file when it starts.
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLNET_TIME_SCALE"), QString::number(Timing::scale()));
    // Only the first '=' separates: "A=b=c" sets A to "b=c". A knob replaces an inherited variable
    // of the same name.
    for (const QString& knob : knobs) env.insert(knob.section(QLatin1Char('='), 0, 0), knob.section(QLatin1Char('='), 1));
    m_process.setProcessEnvironment(env);
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_stderr += m_process.readAllStandardError(); });
    m_process.start(executable.isEmpty() ? TestSupport::binPath(QStringLiteral("libcore")) : executable,
                    {QStringLiteral("run"), QStringLiteral("-c"), path});
    // The whole collected output is searched, since the text may arrive split over two reads. An
    // early exit ends the wait too, and the second state check tells that case from a running
    // core.
    m_ready = TestSupport::waitUntil([this] { return m_stderr.contains("core started") || m_process.state() == QProcess::NotRunning; }) &&
              m_process.state() == QProcess::Running;
}

RunningCore::~RunningCore() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    // A core that ignores the polite request for 3 s is killed; the last wait then reaps it.
    if (!m_process.waitForFinished(3000)) m_process.kill();
    m_process.waitForFinished(3000);
}

struct LoopbackSite::Impl {
    QTcpServer server;
    QByteArray body;
    int hits = 0;
};

LoopbackSite::LoopbackSite(QByteArray body) : d(new Impl) {
    d->body = std::move(body);
    // Port 0 lets the system pick a free one, which port() reports.
    d->server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&d->server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = d->server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return; // requests here have no body
                ++d->hits;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(d->body.size()) +
                              "\r\nConnection: close\r\n\r\n" + d->body);
                // Closes only after the queued response has been written out.
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LoopbackSite::~LoopbackSite() { delete d; }
quint16 LoopbackSite::port() const { return d->server.serverPort(); }
int LoopbackSite::hits() const { return d->hits; }

QByteArray fetchThroughProxy(quint16 port) {
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 17890));
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    // A stalled transfer is aborted and finishes with an error, so it yields an empty body, just
    // as an empty answer does.
    request.setTransferTimeout(5000);
    QNetworkReply* reply = nam.get(request);
    TestSupport::waitUntil([reply] { return reply->isFinished(); });
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

bool fetchUntil(LoopbackSite& site, const std::function<bool()>& shown) {
    // `shown` is checked before each round, so nothing is fetched if it already holds; the final
    // check covers the twentieth fetch.
    for (int round = 0; round < 20 && !shown(); ++round) {
        fetchThroughProxy(site.port());
        TestSupport::spin(60);
    }
    return shown();
}

QList<qint64> ownCores() {
    QList<qint64> cores;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Skips entries without a readable stat file, including processes that ended after the
        // listing.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid ..."; the name may hold anything, so read from its last ')'.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        // For "42 (libcore) S 7 ...", close + 2 skips ") ", leaving "S" at index 0 and the parent
        // pid "7" at index 1. State Z is a process that has exited but is not yet reaped, so it
        // does not count as live.
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == "libcore" && rest.value(0) != "Z" && rest.value(1) == self) cores << entry.toLongLong();
    }
    return cores;
}

bool noCoreLeft() { return ownCores().isEmpty(); }

FloodingControlApi::FloodingControlApi(QByteArray head, QByteArray piece) : m_head(std::move(head)), m_piece(std::move(piece)) {
    // Close-on-exec keeps a child process from inheriting the socket and holding the port.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(33564);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0) {
        ::close(listener);
        return;
    }
    // Set only once bind and listen have succeeded, so listening() reports both, and before the
    // thread starts, because run() reads it.
    m_listener = listener;
    m_thread = std::thread([this] { run(); });
}

FloodingControlApi::~FloodingControlApi() {
    m_stop = true;
    // The accepting thread must end first: until then it may still add to m_connections. The 50 ms
    // polls let each loop notice m_stop soon.
    if (m_thread.joinable()) m_thread.join();
    for (std::thread& connection : m_connections) connection.join();
    if (m_listener >= 0) ::close(m_listener);
}

void FloodingControlApi::run() {
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) continue;
        // Non-blocking, so that a client that stops reading cannot hold a send and keep the
        // destructor waiting.
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        // Each connection is served on its own, as the core does: a client that has let go of
        // one may already be waiting on the next before this side has noticed.
        m_connections.emplace_back([this, connection] {
            serve(connection);
            ::close(connection);
        });
    }
}

void FloodingControlApi::serve(int connection) {
    QByteArray request;
    while (!m_stop && !request.contains("\r\n\r\n")) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, 50) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, got);
    }
    // Counted only after a complete request header; a connection closed before that is not.
    ++m_requests;
    QByteArray pending = m_head;
    while (!m_stop) {
        if (pending.isEmpty()) pending = m_piece;
        pollfd writable{connection, POLLOUT, 0};
        if (::poll(&writable, 1, 50) <= 0) continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        const ssize_t put = ::send(connection, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL);
        if (put < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return; // the client let go
        }
        m_sent += put;
        // A send may take only part: if 4 of 10 bytes went, the other 6 go next, and m_piece is
        // loaded again only when nothing is left.
        pending.remove(0, put);
    }
}
