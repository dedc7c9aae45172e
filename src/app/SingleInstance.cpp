/*
 * Lets a second start reach the running client through a local socket whose name both derive the
 * same way. The order matters: handOffToRunning() comes first, and listen() follows only when it
 * returned false, because listen() clears whatever is left on the name. The running side then
 * turns each "show" line into activationRequested().
 */
#include "SingleInstance.h"

#include "Logger.h"
#include "SignalLatch.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>
#include <unistd.h>

namespace {
constexpr auto kShowRequest = "show\n";
constexpr int kConnectMs = 500;
} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

QString SingleInstance::serverName() {
    // The hash turns a path of any length into 12 hex digits without separators, so user id 1000
    // gives quillnet-1000- and those digits.
    const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toUtf8();
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12));
#ifdef Q_OS_WIN
    const QString user = qEnvironmentVariable("USERNAME");
#else
    const QString user = QString::number(::getuid());
#endif
    return QStringLiteral("quillnet-%1-%2").arg(user, digest);
}

QCoro::Task<bool> SingleInstance::handOffToRunning(QString name) {
    auto socket = std::make_unique<QLocalSocket>();
    // A local connection is settled at once in nearly every case. Only a pending one is awaited:
    // the awaitable connect waits out its whole time-out when nobody listens, which would delay
    // every ordinary start.
    SignalLatch connected;
    connect(socket.get(), &QLocalSocket::connected, &connected, &SignalLatch::trigger);
    // A refused connection must trigger the latch too, or a pending attempt would sit out the full
    // 500 ms.
    connect(socket.get(), &QLocalSocket::errorOccurred, &connected, &SignalLatch::trigger);
    socket->connectToServer(name, QIODevice::ReadWrite);
    if (socket->state() == QLocalSocket::ConnectingState) {
        co_await connected.wait(std::chrono::milliseconds(kConnectMs));
    }
    if (socket->state() != QLocalSocket::ConnectedState) co_return false;
    SignalLatch written;
    connect(socket.get(), &QLocalSocket::bytesWritten, &written, &SignalLatch::trigger);
    connect(socket.get(), &QLocalSocket::errorOccurred, &written, &SignalLatch::trigger);
    socket->write(kShowRequest);
    co_await written.wait(std::chrono::milliseconds(kConnectMs));
    socket->disconnectFromServer();
    Log::info(QStringLiteral("Quillnet is already running; its window was brought to the front"));
    co_return true;
}

bool SingleInstance::listen(const QString& name) {
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these access rights: only the
    // same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // Nobody answered on the name, so what is left of it is stale: clear it and retry.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            Log::warning(QStringLiteral("single instance: cannot listen: ") + m_server->errorString());
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            // Peers are children of the server, so without this they would pile up until it is
            // destroyed.
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // A request split over two reads stays buffered until its line feed arrives, so
                // "sh" and then "ow\n" still count as one; other lines are read and dropped.
                while (peer->canReadLine()) {
                    if (peer->readLine().trimmed() == "show") Q_EMIT activationRequested();
                }
            });
        }
    });
    return true;
}
