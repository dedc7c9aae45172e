// The configuration pipeline from the backend's encrypted answer to the node list: decrypt,
// parse, compact re-encode with the port replacement, cache write, digest. Each stage is
// printed beside the floor of the same run: OpenSSL decryption plus one copy of the bytes.
#include "AppSettings.h"
#include "CacheUtils.h"
#include "CryptoUtils.h"
#include "Json.h"
#include "ProxyNodeController.h"
#include "SpUtil.h"
#include "SampleConfig.h"
#include "../tests/support/TestCipher.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

namespace {

// Sixteen bytes, the AES block size, as CBC needs. The floor passes them raw, the client's
// functions take them as base64.
const QByteArray kIv("fedcba9876543210");
// One input in the forms the stages need: raw ciphertext for the direct OpenSSL calls, base64 for
// the client's own functions.
struct Sample {
    QByteArray plain;
    QByteArray cipher;         // raw ciphertext
    QByteArray cipherBase64;
    QByteArray key;
    size_t outbounds = 0;
};

// Builds the input for a size on first use and keeps it for the whole run, so benchmarks of one
// size work on identical bytes and generation stays outside the timed loops. The returned
// reference remains valid as the cache grows, because std::map does not move its elements.
const Sample& sample(int64_t bytes) {
    static std::map<int64_t, Sample> cache;
    auto it = cache.find(bytes);
    if (it != cache.end()) return it->second;
    Sample s;
    const std::string text = BenchSample::generateConfig(size_t(bytes));
    s.plain = QByteArray(text.data(), qsizetype(text.size()));
    s.outbounds = Json::parse(text)["outbounds"].size();
    s.key = AppSettings::configKey().toUtf8();
    s.cipher = TestSupport::encryptConfig(s.plain, kIv, s.key);
    s.cipherBase64 = s.cipher.toBase64();
    return cache.emplace(bytes, std::move(s)).first->second;
}

// Called after the loop, when the iteration count is final. Throughput counts plain bytes, not
// ciphertext or base64, so the rates of different stages can be compared directly.
void label(benchmark::State& state, const Sample& s) {
    state.SetBytesProcessed(int64_t(state.iterations()) * s.plain.size());
    state.counters["config_KB"] = double(s.plain.size()) / 1024.0;
    state.counters["outbounds"] = double(s.outbounds);
}

void BM_Floor_DecryptAndCopy(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    // EVP_DecryptUpdate may need room for one block beyond its input, hence the 16 extra bytes.
    QByteArray out(s.cipher.size() + 16, Qt::Uninitialized);
    QByteArray copy(s.cipher.size(), Qt::Uninitialized);
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(s.key.constData()),
                           reinterpret_cast<const unsigned char*>(kIv.constData()));
        int n = 0, tail = 0;
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(s.cipher.constData()), int(s.cipher.size()));
        // The last block is held back until its padding can be checked, so the tail goes after the
        // first n bytes. For 1000 plain bytes in 1008 of ciphertext, the update writes 992 and
        // this call 8.
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
        EVP_CIPHER_CTX_free(ctx);
        std::memcpy(copy.data(), out.constData(), size_t(n + tail));
        // These two calls make the copied bytes count as used; otherwise the compiler could drop
        // the memcpy.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    label(state, s);
}

void BM_Decrypt(benchmark::State& state) {
    const Sample& s = sample(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(CryptoUtils::decryptAESBytes(s.cipherBase64, kIv.toBase64(), s.key));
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
    // Prepared before the loop, so decryption and re-encoding do not count as part of the write.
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
    // Same steps as BM_WholePipeline without setCurrentConfig, so the difference between the two
    // at one size is roughly the cache write.
    const Sample& s = sample(state.range(0));
    for (auto _ : state) {
        const QString text = ProxyNodeController::normaliseConfig(s.cipherBase64, kIv.toBase64(), s.key);
        benchmark::DoNotOptimize(ProxyNodeController::digest(text));
    }
    label(state, s);
}

// The arguments are the byte targets that sample() receives through state.range(0): 102400,
// 1048576 and 5242880.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100 << 10)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

} // namespace

// Registration happens before main, but sample() runs only once a benchmark starts, after main has
// set the environment and created the application.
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
    // Set before the application object and SpUtil exist, so that no path is worked out from the
    // user's own folders first.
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
