// The longest time the interface thread is held during a connect with a large configuration.
// A 1 ms heartbeat on the interface thread records the largest gap between its ticks while a
// connect runs end to end: the configuration call to the stand-in backend, decryption and
// normalisation, the cache write, the inbound rewrite, config.json and the stand-in core's
// launch. A gap above one frame (16 ms) is a frame the window could not draw.
// Usage: connect_stall_bench [ROUNDS]   (default 5 connects per size)
#include "AppStartup.h"
#include "CacheUtils.h"
#include "DevBackend.h"
#include "GlobalService.h"
#include "ProxyNodeController.h"
#include "SampleConfig.h"
#include "ServiceRegistry.h"
#include "SingBoxServicePc.h"
#include "TestCipher.h"
#include "TestSupport.h"
#include "TokenVault.h"

#include "../tests/integration/SignedInClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using TestSupport::await;

namespace {

// Ticks every millisecond on the interface thread; the largest gap between two ticks, less the
// tick itself, is the longest time something else held the thread.
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestStallMs() {
        m_longest = std::max(m_longest, m_clock.restart());
        return std::max<qint64>(0, m_longest - 1);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

void serveConfig(TestSupport::DevBackend& backend, const QByteArray& plain) {
    const QByteArray iv = "0123456789abcdef";
    backend.clearFaults();
    backend.fault({{"path", "/api/v1/auth/get_configs"},
                   {"json", {{"code", 0}, {"message", "success"},
                             {"data", {{"encrypted", TestSupport::encryptConfig(plain, iv).toBase64().toStdString()},
                                       {"iv", iv.toBase64().toStdString()}}}}}});
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quillnet-bench-XXXXXX"));
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("QUILLNET_CREDENTIAL_SERVICE", QByteArray("Quillnet-bench-") + QByteArray::number(QCoreApplication::applicationPid()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "quillnet.debug=false;quillnet.info=false");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillnet"));
    QApplication::setApplicationName(QStringLiteral("QuillnetBench"));
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    AppStartup::installHooks();

    TestSupport::DevBackend backend;
    UserController* user = signInToBackend(backend);
    if (!user->isLogin()) {
        std::fprintf(stderr, "could not sign in to the stand-in backend\n");
        return 1;
    }
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    auto* global = ServiceRegistry::put(new GlobalService(qApp));
    ServiceRegistry::put(new ProxyNodeController(qApp));
    auto* core = static_cast<SingBoxServicePc*>(CoreService::create(global));
    TestSupport::waitUntil([core] { return !core->workingDir().isEmpty(); });

    std::printf("%-10s %8s %18s %18s %18s\n", "config", "rounds", "connect (ms, med)", "stall (ms, med)", "stall (ms, max)");
    for (const int mib : {1, 5}) {
        const std::string text = BenchSample::generateConfig(size_t(mib) << 20);
        serveConfig(backend, QByteArray(text.data(), qsizetype(text.size())));
        // The other region's slot holds a configuration of the same size, as after a region change.
        await(CacheUtils::setCurrentConfig(true, QString::fromStdString(text)));
        std::vector<qint64> stalls, connects;
        for (int round = 0; round < rounds; ++round) {
            Heartbeat heartbeat;
            QElapsedTimer clock;
            clock.start();
            const bool started = await(core->start());
            connects.push_back(clock.elapsed());
            stalls.push_back(heartbeat.longestStallMs());
            if (!started) {
                std::fprintf(stderr, "the connect failed\n");
                return 1;
            }
            await(core->stop());
        }
        std::sort(stalls.begin(), stalls.end());
        std::sort(connects.begin(), connects.end());
        std::printf("%-10s %8d %18lld %18lld %18lld\n", qPrintable(QStringLiteral("%1 MiB").arg(mib)), rounds,
                    connects[connects.size() / 2], stalls[stalls.size() / 2], stalls.back());
    }
    await(TokenVault::erase());
    return 0;
}
