#include "Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

// The owner of a port this test process holds itself, whichever address it listens on: one
// that holds every address blocks the loopback one just the same.
TEST(PortOwner, FindsTheProcessHoldingAPortOnLoopbackOrEveryAddress) {
    const struct {
        const char* name;
        QHostAddress address;
    } cases[] = {{"loopback", QHostAddress(QHostAddress::LocalHost)},
                 {"every IPv4 address", QHostAddress(QHostAddress::AnyIPv4)},
                 {"every address, both families", QHostAddress(QHostAddress::Any)}};
    for (const auto& c : cases) {
        QTcpServer server;
        ASSERT_TRUE(server.listen(c.address, 0)) << c.name;
        const std::optional<Platform::PortOwner> owner = Platform::portOwner(server.serverPort());
        ASSERT_TRUE(owner.has_value()) << c.name;
        EXPECT_EQ(owner->pid, QCoreApplication::applicationPid()) << c.name;
        EXPECT_EQ(owner->executable, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()) << c.name;
        EXPECT_EQ(owner->name, QFileInfo(QCoreApplication::applicationFilePath()).fileName()) << c.name;
    }
}

TEST(PortOwner, NobodyOnAFreePortOrOnAnotherAddressOnly) {
    quint16 port = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    }
    EXPECT_FALSE(Platform::portOwner(port).has_value()) << "the port was let go";

    // A listener on IPv6 loopback only leaves 127.0.0.1 free.
    QTcpServer v6;
    if (!v6.listen(QHostAddress::LocalHostIPv6, 0)) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_FALSE(Platform::portOwner(v6.serverPort()).has_value());
}
