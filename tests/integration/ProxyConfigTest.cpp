/*
 * Tests how ProxyNodeController gets its configuration: fetched encrypted from a development
 * backend, decrypted, checked, rewritten and cached in one of two slots, from which the node list
 * is read. The selected region decides both the request's is_from_cn and the slot, so each test
 * saves a region before it fetches. The tests then script faults for the configuration path and
 * look at the slot, the number of requests, the toasts and the node list. The fixture signs in
 * first, and servedSample sends that user's token.
 */
#include "AppSettings.h"
#include "CacheUtils.h"
#include "CryptoUtils.h"
#include "DevBackend.h"
#include "Overlay.h"
#include "ProxyNodeController.h"
#include "ServiceRegistry.h"
#include "SignedInClient.h"
#include "SpUtil.h"
#include "StorageError.h"
#include "TestCipher.h"
#include "TestSupport.h"
#include "Timing.h"

#include <QFile>

#include <gtest/gtest.h>

using TestSupport::await;
using TestSupport::DevBackend;

namespace {

const QString kConfigPath = QStringLiteral("/api/v1/auth/get_configs");
const QString kStartFailed = QStringLiteral("Start Failed, Try Again");
const QString kNetError = QStringLiteral("Net Error, Try Again");

// Matches whole texts among the toasts the overlay holds. A test that loops has to compare with a
// count taken beforehand.
int toastCount(const QString& text) { return int(ServiceRegistry::find<Overlay>()->toasts().count(text)); }

// Keeps the order of the nodes, so comparing the result checks the order as well.
QStringList sourcesOf(const QList<ProxyNode>& nodes) {
    QStringList sources;
    for (const ProxyNode& node : nodes) sources << node.source;
    return sources;
}

// An answer with code 0 and the given data, as the backend would send it.
Json answer(Json data) { return {{"json", {{"code", 0}, {"message", "success"}, {"data", std::move(data)}}}}; }

// The default iv has 16 bytes, one AES block. Both fields travel as Base64, since JSON text cannot
// carry arbitrary bytes.
Json encryptedData(const QByteArray& plain, const QByteArray& iv = "0123456789abcdef") {
    return {{"encrypted", TestSupport::encryptConfig(plain, iv).toBase64().toStdString()},
            {"iv", iv.toBase64().toStdString()}};
}

// The decrypted sample the backend serves, read the way a second client would read it.
Json servedSample(DevBackend& backend, UserController* user, bool fromCN) {
    // This adds a request of its own to the backend's record. Counts have to be taken before the
    // call, and later checks look at the last entry.
    const auto reply = backend.call("POST", kConfigPath, {{"is_from_cn", fromCN}, {"platform", "macos"}, {"is_list_mode", false}},
                                    {{"Authorization", user->authorization().toUtf8()}});
    const Json data = reply.json()["data"];
    const QByteArray plain = CryptoUtils::decryptAESBytes(QByteArray::fromStdString(data["encrypted"].get<std::string>()),
                                                         QByteArray::fromStdString(data["iv"].get<std::string>()),
                                                         AppSettings::configKey().toUtf8());
    return Json::parse(QString::fromUtf8(plain).replace(QStringLiteral("13564"), QStringLiteral("33564")).toStdString());
}

class ProxyConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = signInToBackend(backend);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // session.
        ASSERT_TRUE(user->isLogin());
    }

    // Declared before the controller and so destroyed after it: the backend is there as long as
    // the controller is.
    DevBackend backend;
    UserController* user = nullptr;
    ProxyNodeController controller;
};

TEST_F(ProxyConfigTest, FetchDecryptsNormalisesAndCachesPerRegionClass) {
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    // Drops what the sign-in recorded, so that the list read below starts with the fetch under
    // test.
    backend.clearRequests();
    const QString other = await(controller.generatorGlobalPerConfigV2());

    // The request: members in this order, whatever the host system is.
    const Json requests = backend.requests(kConfigPath);
    ASSERT_EQ(requests.size(), 1u);
    const Json body = Json::parse(requests[0]["body"].get<std::string>());
    EXPECT_EQ(body, (Json{{"is_from_cn", false}, {"platform", "macos"}, {"is_list_mode", false}}));

    // Compact, same members in the same order, control port moved.
    EXPECT_EQ(Json::parse(other.toStdString()), servedSample(backend, user, false));
    EXPECT_FALSE(other.contains(QLatin1Char('\n')));
    EXPECT_TRUE(other.contains(QStringLiteral(R"("external_controller":"127.0.0.1:33564")")));
    // The flag names the slot: true for region CN, false for the other regions.
    EXPECT_EQ(CacheUtils::getCurrentConfig(false), other);
    EXPECT_EQ(CacheUtils::getCurrentConfig(true), QString());

    // The other class uses the other slot and leaves this one alone.
    await(CacheUtils::saveSelectedRegion(QStringLiteral("CN")));
    const QString cn = await(controller.generatorGlobalPerConfigV2());
    EXPECT_TRUE(cn.contains(QStringLiteral("CN-auto")));
    EXPECT_EQ(CacheUtils::getCurrentConfig(true), cn);
    EXPECT_EQ(CacheUtils::getCurrentConfig(false), other);
    // The last entry is the CN fetch; the earlier ones are the first fetch and the one made by
    // servedSample.
    const Json cnBody = Json::parse(backend.requests(kConfigPath).back()["body"].get<std::string>());
    EXPECT_EQ(cnBody["is_from_cn"], true);

    // The node list comes from the current class's slot.
    EXPECT_EQ(sourcesOf(await(controller.fetchProxyInfoV2())), (QStringList{"HK", "TW", "US", "JP", "SG", "CN"}));
    // Going back needs no new fetch: the slot for this class still holds the first configuration.
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    const QList<ProxyNode> nodes = await(controller.fetchProxyInfoV2());
    EXPECT_EQ(sourcesOf(nodes),
              (QStringList{"HK", "TW", "VN", "MY", "KR", "US", "CA", "GB", "FR", "AE", "JP", "SG"}));
    EXPECT_EQ(nodes.first(), (ProxyNode{1, QStringLiteral("中国香港"), QStringLiteral("HK")}));
    EXPECT_EQ(controller.proxyList(), nodes);
}

TEST_F(ProxyConfigTest, MalformedAnswersRaiseAndCacheNothing) {
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    // A known text in the slot makes both a wrong overwrite and a wrong clearing visible.
    await(CacheUtils::setCurrentConfig(false, QStringLiteral("previous")));
    const QByteArray iv = "0123456789abcdef";
    // Supplies the valid half of the rows that spoil a single field, so each of those fails for
    // the reason it names.
    const Json good = encryptedData(R"({"outbounds":[]})", iv);
    // The sizes are chosen around the AES block of 16 bytes: an iv of 15 is one short, a
    // ciphertext of 17 is one over. The bad padding row encrypts exactly 16 bytes without padding;
    // the decrypted block ends in "f", which is 102 and cannot be a padding length. The last rows
    // decrypt well and fail on what the text holds.
    struct Case {
        const char* name;
        Json data;
    } cases[] = {
        {"data not an object", "just text"},
        {"no data", Json()},
        {"iv missing", {{"encrypted", good["encrypted"]}}},
        {"encrypted not text", {{"encrypted", 42}, {"iv", good["iv"]}}},
        {"bad Base64", {{"encrypted", "%%%notbase64"}, {"iv", good["iv"]}}},
        {"15-byte iv", {{"encrypted", good["encrypted"]}, {"iv", QByteArray(15, 'i').toBase64().toStdString()}}},
        {"ciphertext not whole blocks", {{"encrypted", QByteArray(17, 'c').toBase64().toStdString()}, {"iv", good["iv"]}}},
        {"bad padding",
         {{"encrypted", TestSupport::encryptConfig("0123456789abcdef", iv, AppSettings::configKey().toUtf8(), false)
                            .toBase64()
                            .toStdString()},
          {"iv", good["iv"]}}},
        {"plain text not JSON", encryptedData("{\"outbounds\": [", iv)},
        // JSON the core cannot run must not take the place of the cached configuration.
        {"plain text an array", encryptedData(R"([{"outbounds":[]}])", iv)},
        {"plain text a number", encryptedData("13564", iv)},
        {"plain text nested 90 000 levels", encryptedData("{\"route\":" + QByteArray(90'000, '[') + QByteArray(90'000, ']') + "}", iv)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the answer of the row before could still be served.
        backend.clearFaults();
        Json fault = answer(c.data);
        // Ties the fault to this path; requests to other paths are answered as usual.
        fault["path"] = toStd(kConfigPath);
        backend.fault(fault);
        // generatorGlobalPerConfigV2 lets the error through to its caller, while fetchProxyInfoV2
        // turns it into retries and a toast, as a later test shows.
        EXPECT_ANY_THROW(await(controller.generatorGlobalPerConfigV2()));
        EXPECT_EQ(CacheUtils::getCurrentConfig(false), QStringLiteral("previous"));
    }
}

// A data folder that refuses the cache (here a file stands where the long texts' folder goes,
// which refuses even root) is a storage failure naming the store, and the old text stays.
TEST_F(ProxyConfigTest, ACacheThatCannotBeWrittenIsAStorageFailureAndKeepsTheOldText) {
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    // Stored before the blocker is put in place, so this write succeeds.
    await(CacheUtils::setCurrentConfig(false, QStringLiteral("previous")));
    QFile blocker(SpUtil::storePath() + QStringLiteral(".values"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The note of 100 000 characters makes the configuration a long text, one that has to go into
    // the blocked folder.
    Json fault = answer(encryptedData(R"({"outbounds":[],"note":")" + QByteArray(100'000, 'n') + R"("})"));
    fault["path"] = toStd(kConfigPath);
    backend.fault(fault);
    try {
        await(controller.generatorGlobalPerConfigV2());
        // Reached when nothing was thrown. An exception of another type passes the handler below
        // and fails the test too.
        FAIL() << "the write did not fail";
    } catch (const StorageError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(SpUtil::storePath()));
    }
    EXPECT_EQ(CacheUtils::getCurrentConfig(false), QStringLiteral("previous"));
    blocker.remove();
}

TEST_F(ProxyConfigTest, MalformedDataGivesFourAttemptsAndOneToast) {
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    // Fills both the list and the slot; the list is what must survive the failure below.
    const QList<ProxyNode> before = await(controller.fetchProxyInfoV2());
    ASSERT_FALSE(before.isEmpty());
    // With the slot still filled the next fetch would be served from it and never reach the fault.
    await(SpUtil::remove(CacheUtils::configKey(false)));

    // "AAAA" is valid Base64 for three bytes, too few for an iv or a cipher block, so the answer
    // arrives well formed and fails at decryption.
    Json fault = answer({{"encrypted", "AAAA"}, {"iv", "AAAA"}});
    fault["path"] = toStd(kConfigPath);
    backend.fault(fault);
    backend.clearRequests();
    EXPECT_TRUE(await(controller.fetchProxyInfoV2()).isEmpty());
    // The first attempt and three retries.
    EXPECT_EQ(backend.count(kConfigPath), 4);
    EXPECT_EQ(toastCount(kNetError), 1);
    EXPECT_EQ(toastCount(kStartFailed), 0);
    EXPECT_EQ(controller.proxyList(), before); // a failed fetch leaves the list as it was
    EXPECT_EQ(CacheUtils::getCurrentConfig(false), QString());
}

TEST_F(ProxyConfigTest, RefusalGivesOneToastWithoutRetry) {
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    // A refusal by code and one by HTTP status have to end alike: an empty text instead of an
    // exception.
    for (const Json& fault : {Json{{"code", 1000}, {"message", "参数错误"}}, Json{{"status", 503}, {"body", "down"}}}) {
        backend.clearFaults();
        backend.clearRequests();
        Json spec = fault;
        spec["path"] = toStd(kConfigPath);
        backend.fault(spec);
        // Taken anew in each round because the toasts of the round before may still be listed.
        const int before = toastCount(kStartFailed);
        EXPECT_EQ(await(controller.generatorGlobalPerConfigV2()), QString());
        EXPECT_TRUE(await(controller.fetchProxyInfoV2()).isEmpty());
        EXPECT_EQ(backend.count(kConfigPath), 2); // one for each call: no retry
        // Two refused calls, yet only one toast more.
        EXPECT_EQ(toastCount(kStartFailed), before + 1);
    }
    EXPECT_EQ(toastCount(kNetError), 0);
    EXPECT_EQ(CacheUtils::getCurrentConfig(false), QString());
}

TEST_F(ProxyConfigTest, FilledCacheSlotIsUsedWithoutAnyRequest) {
    await(CacheUtils::saveSelectedRegion(QStringLiteral("CN")));
    // The cached selector names JP before HK and the result is HK, JP: the order of the nodes does
    // not follow the configuration.
    await(CacheUtils::setCurrentConfig(
        true, QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"select","outbounds":["JP-auto","HK-auto"]}]})")));
    backend.clearRequests();
    EXPECT_EQ(sourcesOf(await(controller.fetchProxyInfoV2())), (QStringList{"HK", "JP"}));
    // Asked without a path, so a request to any endpoint would show.
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(ProxyConfigTest, WarmUpFillsTheCurrentSlot) {
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    ProxyNodeController warming;
    // Warming up fills the slot but leaves the controller's list empty; the list is filled by
    // fetchProxyInfoV2.
    await(warming.warmUp());
    EXPECT_FALSE(CacheUtils::getCurrentConfig(false).isEmpty());
    EXPECT_TRUE(warming.proxyList().isEmpty());
}

} // namespace
