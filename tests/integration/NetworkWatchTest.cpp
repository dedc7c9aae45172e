/*
 * Checks how NetworkMonitor turns NetworkManager's D-Bus properties into connection kinds. One
 * test calls the mapping directly. The other two start a private bus daemon, open a named
 * connection for each role and compare the kindsChanged reports with the signals sent. Where a
 * fake service is used it is set up before the monitor starts, so that the monitor's first read
 * finds it; after that, changes are pushed as signals and the event loop runs until the reports
 * arrive.
 */
#include "NetworkMonitor.h"

#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
using Kind = NetworkMonitor::Kind;

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A message bus of the test's own: the machine's system bus and its NetworkManager stay untouched.
class PrivateBus {
public:
    PrivateBus() {
        // --print-address=1 writes the bus address to standard output, where it is read below.
        // --nofork keeps the daemon a direct child, so that kill() in the destructor reaches it.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(TestSupport::kWaitLimitMs))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        // Qt keeps connections by name for the whole process. Without this, the next bus to ask
        // for "client" would get the old connection back.
        for (const QString& name : m_names) QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // Each name opens a connection of its own, which lets one process play service, client and
    // imposter.
    QDBusConnection connect(const QString& name) {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// NetworkManager as the client sees it: the overall state and the primary connection's type,
// read with GetAll and announced with the standard PropertiesChanged signal.
class FakeNetworkManager : public QDBusVirtualObject {
public:
    explicit FakeNetworkManager(QDBusConnection bus) : m_bus(bus) {
        // The object goes up before the name is claimed, so whoever sees the service on the bus
        // finds an object that answers.
        m_bus.registerVirtualObject(kPath, this);
        m_bus.interface()->registerService(kService);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false tells QtDBus the call was not handled; such calls are not counted in
        // reads.
        if (message.interface() != kProperties || message.member() != QLatin1String("GetAll")) return false;
        connection.send(message.createReply(QVariant::fromValue(QVariantMap{
            {QStringLiteral("State"), state}, {QStringLiteral("PrimaryConnectionType"), primaryType}})));
        // Counted once the reply is sent, which is earlier than its arrival at the client.
        ++reads;
        return true;
    }
    void announce(const QVariantMap& changed, const QString& interface = kService) {
        announceAs(m_bus, changed, interface);
    }
    // Takes the connection as an argument so that one without the service name can send the very
    // same signal; only the sender differs.
    static void announceAs(QDBusConnection bus, const QVariantMap& changed, const QString& interface = kService) {
        auto signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
        // The third argument is the standard signal's list of invalidated properties, empty here.
        signal << interface << changed << QStringList();
        bus.send(signal);
    }

    // Has to be unsigned: QtDBus sends a uint as type u.
    uint state = 70; // connected
    QString primaryType = QStringLiteral("802-3-ethernet");
    int reads = 0;

private:
    QDBusConnection m_bus;
};

// These maps carry one property each, so the monitor has to combine it with the last known value
// of the other.
QVariantMap typed(const char* type) { return {{QStringLiteral("PrimaryConnectionType"), QString::fromLatin1(type)}}; }
QVariantMap stated(uint state) { return {{QStringLiteral("State"), state}}; }
} // namespace

TEST(NetworkWatch, StateAndPrimaryConnectionTypeGiveTheKinds) {
    // States 50, 60 and 70 take the kind from the type; 10 and 20 give None even with a type
    // present; 40 with no type gives Other.
    const struct {
        uint state;
        const char* type;
        QList<Kind> kinds;
    } cases[] = {
        {70, "802-11-wireless", {Kind::WiFi}}, {70, "802-3-ethernet", {Kind::Ethernet}}, {60, "gsm", {Kind::Mobile}},
        {50, "cdma", {Kind::Mobile}},          {70, "vpn", {Kind::Vpn}},                 {70, "wireguard", {Kind::Vpn}},
        {70, "bluetooth", {Kind::Bluetooth}},  {70, "bridge", {Kind::Other}},            {40, "", {Kind::Other}},
        {20, "802-3-ethernet", {Kind::None}},  {10, "802-11-wireless", {Kind::None}},
    };
    for (const auto& c : cases) EXPECT_EQ(NetworkMonitor::kindsOf(c.state, QString::fromLatin1(c.type)), c.kinds) << c.state << " " << c.type;
}

TEST(NetworkWatch, FollowsNetworkManagerAndHearsNoOtherSender) {
    // Declared first and so destroyed last: the daemon outlives the objects that use its
    // connections.
    PrivateBus bus;
    FakeNetworkManager manager(bus.connect(QStringLiteral("manager")));
    QDBusConnection imposter = bus.connect(QStringLiteral("imposter"));
    NetworkMonitor monitor;
    QSignalSpy reports(&monitor, &NetworkMonitor::kindsChanged);
    monitor.startPlatformWatch(bus.connect(QStringLiteral("client")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return manager.reads == 1; })) << "the state is read at the start";
    TestSupport::spin(100); // the reply on its way; the first reading is no change

    manager.announce(typed("802-11-wireless"));
    manager.announce(stated(20));
    manager.announce(typed("vpn")); // still disconnected: the same list, no report
    manager.announce(stated(70));
    manager.announce(stated(70), QStringLiteral("org.freedesktop.NetworkManager.Device")); // another interface
    FakeNetworkManager::announceAs(imposter, stated(20));
    // The bus has passed the imposter's signal on once it answers the imposter's next call.
    imposter.interface()->isServiceRegistered(kService);
    // Closes the sequence. Had the imposter's state 20 been accepted, a None would stand between
    // Vpn and Ethernet in the list compared below.
    manager.announce(typed("802-3-ethernet"));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return reports.size() >= 4; }));
    TestSupport::spin(100);
    QList<QList<Kind>> got;
    for (const auto& report : reports) got << report.at(0).value<QList<Kind>>();
    EXPECT_EQ(got, (QList<QList<Kind>>{{Kind::WiFi}, {Kind::None}, {Kind::Vpn}, {Kind::Ethernet}}));
}

TEST(NetworkWatch, WithoutNetworkManagerNothingIsReported) {
    PrivateBus bus;
    NetworkMonitor monitor;
    QSignalSpy reports(&monitor, &NetworkMonitor::kindsChanged);
    monitor.startPlatformWatch(bus.connect(QStringLiteral("client")));
    FakeNetworkManager::announceAs(bus.connect(QStringLiteral("stranger")), stated(20));
    // Silence cannot be waited for, so the loop runs for a fixed time.
    TestSupport::spin(500);
    EXPECT_TRUE(reports.isEmpty());
    // Without a bus at all, the watch gives up at once.
    NetworkMonitor unconnected;
    unconnected.startPlatformWatch(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), QStringLiteral("none")));
    // This name was opened without PrivateBus, so nothing else releases it.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}
