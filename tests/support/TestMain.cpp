#include "AppStartup.h"
#include "AppWindow.h"
#include "Logger.h"
#include "TestSupport.h"
#include "Timing.h"
#include "TokenVault.h"

#include <QApplication>
#include <QDir>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Services live until the process ends by design; leak reports of them would be noise. Freed
// memory is filled, so that a use after free inside the uninstrumented Qt libraries fails at
// once instead of reading what was left there (what MALLOC_PERTURB_ does for glibc's malloc).
extern "C" const char* __asan_default_options() { return "detect_leaks=0:detect_odr_violation=0:max_free_fill_size=4096"; }

Q_IMPORT_QML_PLUGIN(QuillnetPlugin)

namespace {

// A test that hangs ends itself well before ctest's own limit, and says what it was waiting
// for: ctest's kill would leave nothing after the test's name. Watched from a thread of its
// own, since a hung test may be blocked anywhere, the event loop included.
class Deadline : public ::testing::EmptyTestEventListener {
public:
    static constexpr std::chrono::seconds kPerTest{120};
    static constexpr std::chrono::seconds kAfterTests{30};

    Deadline() : m_watch([this] { watch(); }) {}
    ~Deadline() override {
        {
            const std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        m_watch.join();
    }

    void arm(std::string what, std::chrono::seconds limit) {
        {
            const std::lock_guard guard(m_lock);
            m_what = std::move(what);
            m_limit = limit;
            m_expiry = std::chrono::steady_clock::now() + limit;
        }
        m_changed.notify_all();
    }

    void OnTestStart(const ::testing::TestInfo& test) override {
        arm(std::string(test.test_suite_name()) + '.' + test.name(), kPerTest);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { arm({}, {}); }

private:
    void watch() {
        std::unique_lock guard(m_lock);
        while (!m_quit) {
            if (m_what.empty()) {
                m_changed.wait(guard);
            } else if (m_changed.wait_until(guard, m_expiry) == std::cv_status::timeout &&
                       std::chrono::steady_clock::now() >= m_expiry && !m_what.empty()) {
                const std::string report = "\n[ DEADLINE ] " + m_what + " did not end within " + std::to_string(m_limit.count()) +
                                           " s; " + TestSupport::describeWaits() + "\n";
                std::fputs(report.c_str(), stderr);
                std::fflush(stderr);
                std::fflush(stdout);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_what;
    std::chrono::seconds m_limit{};
    std::chrono::steady_clock::time_point m_expiry;
    bool m_quit = false;
    std::thread m_watch;
};

} // namespace

int main(int argc, char* argv[]) {
    // Each test process gets a home of its own: preferences, logs and core files never mix.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quillnet-test-XXXXXX"));
    qputenv("QUILLNET_TEST_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    // Desktop settings (the proxy setting the core and the client change) go to a file in that
    // home, never to the desktop the tests run on.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A credential entry of this test process alone: the user's own session is never read,
    // replaced or deleted, and parallel tests never share one.
    qputenv("QUILLNET_CREDENTIAL_SERVICE", QByteArray("Quillnet-test-") + QByteArray::number(QCoreApplication::applicationPid()));
    // Real delays of the client at a twentieth: a 2 s wait takes 100 ms.
    if (qEnvironmentVariableIsEmpty("QUILLNET_TIME_SCALE")) qputenv("QUILLNET_TIME_SCALE", "0.05");
    // How long the client waits for the backend, the core or the credential store stays real:
    // a loaded machine must not read as a peer that never answers. Tests of a limit shorten it.
    Timing::setLimitScale(1.0);

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillnet"));
    QApplication::setApplicationName(QStringLiteral("Quillnet"));
    AppWindow::chooseControlsStyle();
    Log::install(home.path() + QStringLiteral("/logs"));
    AppStartup::installHooks(); // the parts meet as in the program

    ::testing::InitGoogleTest(&argc, argv);
    auto* deadline = new Deadline; // the listeners own it
    ::testing::UnitTest::GetInstance()->listeners().Append(deadline);
    const int result = RUN_ALL_TESTS();
    deadline->arm("the end of the test process", Deadline::kAfterTests);
    TestSupport::await(TokenVault::erase()); // leaves no entry behind on a desktop with a keyring
    return result;
}
