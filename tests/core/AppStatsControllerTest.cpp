/*
 * Checks how the speed texts of AppStatsController follow the connection status: once against a
 * running core, and twice against a small local server that records when each connection comes in.
 * StartedWith sets up the server, then the controller, then the "Started" status, so the first
 * request finds a listener. The cases run the event loop until enough connections or a certain
 * text have appeared, and judge the gaps between connections by the scaled reopen delay.
 */
#include "AppStatsController.h"
#include "ClashApiService.h"
#include "CoreHarness.h"
#include "GlobalService.h"
#include "Timing.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

const QString kSecret = QStringLiteral("fedcba9876543210fedcba9876543210");

// Stands on the control port and notes when each traffic request arrives. `answer` decides
// what a connection gets: one chunk and a clean end, or a refusal.
struct TrafficServer {
    enum class Answer { OneChunkThenEnd, Refuse };
    QTcpServer server;
    QList<qint64> opens;
    QElapsedTimer clock;
    explicit TrafficServer(Answer answer) {
        clock.start();
        // The result is not looked at here; the cases assert isListening() before they count on
        // any connection.
        server.listen(QHostAddress::LocalHost, 33564);
        QObject::connect(&server, &QTcpServer::newConnection, [this, answer] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // drained until it returns null.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // Taken when the connection is accepted, before its request has been read.
                opens << clock.elapsed();
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, answer] {
                    s->readAll();
                    if (answer == Answer::Refuse) {
                        s->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        s->disconnectFromHost();
                        return;
                    }
                    s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                    const QByteArray chunk = "{\"up\":2048,\"down\":1536}\n";
                    // A chunk's size is written in hexadecimal: these 24 bytes give "18". The
                    // chunk of size 0 after it completes the body, so the client sees a regular
                    // end and not a broken response.
                    s->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n0\r\n\r\n");
                    // Closes only after the bytes written above have gone out.
                    s->disconnectFromHost();
                });
            }
        });
    }
};

// A controller following a connection that is "Started", with `answer` on the control port.
struct StartedWith {
    // Members are built in this order and destroyed in reverse, so the controller goes before the
    // GlobalService it follows and before the server.
    TrafficServer server;
    GlobalService global{nullptr};
    AppStatsController stats{nullptr};
    explicit StartedWith(TrafficServer::Answer answer) : server(answer) {
        stats.start(&global);
        global.setConnectionStatus(ConnectionStatus::Started);
    }
};

} // namespace

TEST(AppStatsController, FollowsTheConnectionStatus) {
    RunningCore core(RunningCore::sampleConfig(kSecret));
    ASSERT_TRUE(core.ready()) << core.errorOutput().toStdString();
    // The core was configured with this key, so the service has to send the same one.
    ClashApiService::setSecret(kSecret);
    GlobalService global(nullptr);
    AppStatsController stats{nullptr};
    // The resting text differs from the "0.0 k/s" of an idle stream, which lets this case tell no
    // report from a report of zero.
    EXPECT_EQ(stats.upSpeed(), QStringLiteral("0.00 KB/s"));
    EXPECT_EQ(stats.downSpeed(), QStringLiteral("0.00 KB/s"));

    global.setConnectionStatus(ConnectionStatus::Started);
    stats.start(&global); // already "Started": the stream opens at once
    EXPECT_TRUE(TestSupport::waitUntil([&] { return stats.downSpeed() == QStringLiteral("0.0 k/s"); }));

    global.setConnectionStatus(ConnectionStatus::Stopping);
    TestSupport::spin(100);
    EXPECT_EQ(stats.downSpeed(), QStringLiteral("0.0 k/s")) << "the last speeds stay while stopping";

    // Created only now, so that it counts the reset alone. The event loop does not run before the
    // count is read: the reset has to happen inside setConnectionStatus().
    QSignalSpy up(&stats, &AppStatsController::upSpeedChanged);
    global.setConnectionStatus(ConnectionStatus::Stopped);
    EXPECT_EQ(stats.upSpeed(), QStringLiteral("0.00 KB/s"));
    EXPECT_EQ(stats.downSpeed(), QStringLiteral("0.00 KB/s"));
    EXPECT_EQ(up.count(), 1);
    EXPECT_FALSE(stats.isStreaming());
    TestSupport::spin(200);
    EXPECT_EQ(stats.downSpeed(), QStringLiteral("0.00 KB/s")) << "nothing from the closed stream";
}

TEST(AppStatsController, AStreamThatEndsIsReopenedTwoSecondsLater) {
    StartedWith f(TrafficServer::Answer::OneChunkThenEnd);
    auto& [server, global, stats] = f;
    ASSERT_TRUE(server.server.isListening());
    // Three connections give two gaps to measure.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return server.opens.size() >= 3; }));
    // From the chunk: 2048 / 1024 = 2.0 and 1536 / 1024 = 1.5. Streams have ended by now, and the
    // last speeds still stand.
    EXPECT_EQ(stats.upSpeed(), QStringLiteral("2.0 k/s"));
    EXPECT_EQ(stats.downSpeed(), QStringLiteral("1.5 k/s"));
    for (qsizetype i = 1; i < server.opens.size(); ++i)
        EXPECT_GE(server.opens[i] - server.opens[i - 1], Timing::scaled(Timing::kTrafficReopen) * 9 / 10);

    global.setConnectionStatus(ConnectionStatus::Stopped);
    TestSupport::spin(50); // a request already on its way may still land
    const qsizetype opens = server.opens.size();
    TestSupport::spin(3 * Timing::scaled(Timing::kTrafficReopen));
    EXPECT_EQ(server.opens.size(), opens) << "no reopen once stopped";
    EXPECT_EQ(stats.upSpeed(), QStringLiteral("0.00 KB/s"));
}

TEST(AppStatsController, KeepsRetryingWhileTheStreamFailsAndKeepsTheSpeeds) {
    StartedWith f(TrafficServer::Answer::Refuse);
    auto& [server, global, stats] = f;
    ASSERT_TRUE(server.server.isListening());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return server.opens.size() >= 3; }));
    EXPECT_EQ(stats.upSpeed(), QStringLiteral("0.00 KB/s"));
    // A second "Started" (every start announces it) replaces the stream rather than adding one.
    global.setConnectionStatus(ConnectionStatus::Started, true);
    global.setConnectionStatus(ConnectionStatus::Started, true);
    // Read before the event loop runs again, so the connections of both restarts count as new.
    const qsizetype before = server.opens.size();
    TestSupport::spin(Timing::scaled(Timing::kTrafficReopen) * 4 + 50);
    // Two restarts plus at most five retries of one chain in a little over four delays make 7.
    // Three chains side by side would come to about 14.
    EXPECT_LE(server.opens.size() - before, 2 + 5) << "one retry chain, not three";
}
