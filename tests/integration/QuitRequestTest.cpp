#include "Platform.h"

#include "TestSupport.h"

#include <QStringList>

#include <csignal>

#include <gtest/gtest.h>

// The system's requests to end reach the event loop as calls, one per request, named; the
// process itself carries on until the program decides to quit.
TEST(QuitRequest, SigtermAndSigintReachTheEventLoop) {
    QStringList requests;
    Platform::onQuitRequest([&requests](const QString& request) { requests << request; });
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        const qsizetype before = requests.size();
        ASSERT_EQ(::raise(signal), 0) << name;
        EXPECT_TRUE(TestSupport::waitUntil([&] { return requests.size() > before; }, 5000)) << name;
        EXPECT_EQ(requests.value(before), QLatin1String(name));
    }
    TestSupport::spin(100);
    EXPECT_EQ(requests.size(), 2) << "one call per request";
}
