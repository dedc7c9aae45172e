// The configuration pipeline from the backend's encrypted answer to the node list: decrypt,
// parse, compact re-encode with the port replacement, cache write, digest. Each stage is
// printed beside the floor of the same run: OpenSSL decryption plus one copy of the bytes.
#include "AppSettings.h"
#include "CacheUtils.h"
#include "CrytoUtils.h"
#include "Json.h"
#include "ProxyNodeController.h"
#include "SpUtil.h"
#include "../tests/support/TestCipher.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

namespace {

const QByteArray kIv("fedcba9876543210");
const char* const kRegions[] = {"HK", "SG", "JP", "TW", "US", "KR", "VN", "MY", "GB", "CA", "FR", "AE", "DE", "NL"};

// A core configuration of roughly `targetBytes`: per node one shadowsocks-like outbound with
// transport and TLS blocks (about 1 KB each), urltest groups per region and the selector.
std::string generateConfigWith(size_t nodes) {
    Json outbounds = Json::array();
    std::map<std::string, Json> byRegion;
    for (size_t i = 0; i < nodes; ++i) {
        const std::string region = kRegions[i % std::size(kRegions)];
        const std::string tag = region + "-" + std::to_string(i / std::size(kRegions) + 1);
        byRegion[region].push_back(tag);
        outbounds.push_back({
            {"type", "vless"},
            {"tag", tag},
            {"server", "node" + std::to_string(i) + ".example-edge.net"},
            {"server_port", 443},
            {"uuid", "5c3f9b1e-8f1d-4c8e-9d2a-" + std::to_string(100000000000 + i)},
            {"flow", "xtls-rprx-vision"},
            {"packet_encoding", "xudp"},
            {"tls",
             {{"enabled", true},
              {"server_name", "cdn" + std::to_string(i) + ".example-edge.net"},
              {"utls", {{"enabled", true}, {"fingerprint", "chrome"}}},
              {"reality",
               {{"enabled", true},
                {"public_key", "jNXHt1yRo0vDuchQlIP6Z0ZvjT3KtzVI-T4E7RoLJS0a" + std::to_string(i)},
                {"short_id", "0123abcd"}}}}},
            {"transport", {{"type", "grpc"}, {"service_name", "grpc-svc-" + std::to_string(i)}}},
            {"multiplex", {{"enabled", false}, {"protocol", "h2mux"}, {"max_connections", 4}}},
            {"x_note", "节点 " + region + " 线路 " + std::to_string(i)},
        });
    }
    Json members = Json::array({"ALL-auto", "auto"});
    for (auto& [region, tags] : byRegion) {
        members.push_back(region + "-auto");
        outbounds.push_back({{"type", "urltest"},
                             {"tag", region + "-auto"},
                             {"outbounds", tags},
                             {"url", "http://www.gstatic.com/generate_204"},
                             {"interval", "10m"}});
    }
    outbounds.insert(outbounds.begin(),
                     Json::object({{"type", "selector"}, {"tag", "select"}, {"outbounds", members}}));
    outbounds.push_back({{"type", "direct"}, {"tag", "direct"}});
    Json config = {
        {"log", {{"level", "warn"}, {"timestamp", true}}},
        {"dns", {{"servers", Json::array({{{"tag", "remote"}, {"address", "https://1.1.1.1/dns-query"}}})}}},
        {"inbounds", Json::array({{{"type", "tun"}, {"tag", "tun-in"}}})},
        {"outbounds", outbounds},
        {"route", {{"final", "select"}, {"auto_detect_interface", true}}},
        {"experimental", {{"clash_api", {{"external_controller", "127.0.0.1:13564"}}}}},
    };
    return config.dump(2); // the backend serves it pretty-printed
}

std::string generateConfig(size_t targetBytes) {
    const size_t probe = 200;
    const size_t perNode = generateConfigWith(probe).size() / probe;
    return generateConfigWith(std::max<size_t>(14, targetBytes / perNode));
}

struct Sample {
    QByteArray plain;
    QByteArray cipher;         // raw ciphertext
    QByteArray cipherBase64;
    QByteArray key;
    size_t outbounds = 0;
};

const Sample& sample(int64_t bytes) {
    static std::map<int64_t, Sample> cache;
    auto it = cache.find(bytes);
    if (it != cache.end()) return it->second;
    Sample s;
    const std::string text = generateConfig(size_t(bytes));
    s.plain = QByteArray(text.data(), qsizetype(text.size()));
    s.outbounds = Json::parse(text)["outbounds"].size();
    s.key = AppSettings::configKey().toUtf8();
    s.cipher = TestSupport::encryptConfig(s.plain, kIv, s.key);
    s.cipherBase64 = s.cipher.toBase64();
    return cache.emplace(bytes, std::move(s)).first->second;
}

void label(benchmark::State& state, const Sample& s) {
    state.SetBytesProcessed(int64_t(state.iterations()) * s.plain.size());
    state.counters["config_KB"] = double(s.plain.size()) / 1024.0;
    state.counters["outbounds"] = double(s.outbounds);
}

void BM_Floor_DecryptAndCopy(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    QByteArray out(s.cipher.size() + 16, Qt::Uninitialized);
    QByteArray copy(s.cipher.size(), Qt::Uninitialized);
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(s.key.constData()),
                           reinterpret_cast<const unsigned char*>(kIv.constData()));
        int n = 0, tail = 0;
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(s.cipher.constData()), int(s.cipher.size()));
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
        EVP_CIPHER_CTX_free(ctx);
        std::memcpy(copy.data(), out.constData(), size_t(n + tail));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    label(state, s);
}

void BM_Decrypt(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(CrytoUtils::decryptAESBytes(s.cipherBase64, kIv.toBase64(), s.key));
    label(state, s);
}

void BM_DecryptParseReencodeReplace(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ProxyNodeController::normaliseConfig(s.cipherBase64, kIv.toBase64(), s.key));
    label(state, s);
}

void BM_CacheWrite(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    const QString text = ProxyNodeController::normaliseConfig(s.cipherBase64, kIv.toBase64(), s.key);
    CacheUtils::setCurrentConfig(false, text); // the other slot is full too, as in real use
    for (auto _ : state) benchmark::DoNotOptimize(CacheUtils::setCurrentConfig(true, text));
    label(state, s);
}

void BM_Digest(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    const QString text = ProxyNodeController::normaliseConfig(s.cipherBase64, kIv.toBase64(), s.key);
    for (auto _ : state) benchmark::DoNotOptimize(ProxyNodeController::digest(text));
    label(state, s);
}

// Everything a fresh fetch costs after the answer arrived.
void BM_WholePipeline(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    CacheUtils::setCurrentConfig(false, ProxyNodeController::normaliseConfig(s.cipherBase64, kIv.toBase64(), s.key));
    for (auto _ : state) {
        const QString text = ProxyNodeController::normaliseConfig(s.cipherBase64, kIv.toBase64(), s.key);
        CacheUtils::setCurrentConfig(true, text);
        benchmark::DoNotOptimize(ProxyNodeController::digest(text));
    }
    label(state, s);
}

// The part that runs off the interface thread: everything but the cache write.
void BM_PurePart(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    for (auto _ : state) {
        const QString text = ProxyNodeController::normaliseConfig(s.cipherBase64, kIv.toBase64(), s.key);
        benchmark::DoNotOptimize(ProxyNodeController::digest(text));
    }
    label(state, s);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100 << 10)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

} // namespace

BENCHMARK(BM_Floor_DecryptAndCopy)->Apply(sizes);
BENCHMARK(BM_Decrypt)->Apply(sizes);
BENCHMARK(BM_DecryptParseReencodeReplace)->Apply(sizes);
BENCHMARK(BM_CacheWrite)->Apply(sizes);
BENCHMARK(BM_Digest)->Apply(sizes);
BENCHMARK(BM_PurePart)->Apply(sizes);
BENCHMARK(BM_WholePipeline)->Apply(sizes);

int main(int argc, char** argv) {
    // Cache writes go to a throwaway data folder, never to the user's.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // The pipeline's debug lines would drown the table.
    qputenv("QT_LOGGING_RULES", "quillnet.debug=false");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuillnetBench"));
    SpUtil::getInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
