// Writing a large value into the preference store while it holds two configuration caches:
// long texts have files of their own, so a write costs its own value and the short document
// that names them, not what else the store holds.
#include "PreferenceStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_SetLargeTextIntoStoreHoldingTwo(benchmark::State& state) {
    QTemporaryDir dir;
    PreferenceStore store(dir.filePath(QStringLiteral("prefs.json")));
    store.load();
    const QString big(1024 * 1024, QLatin1Char('a'));
    store.setString(QStringLiteral("current_config-1-v"), big);
    store.setString(QStringLiteral("current_config-2-v"), big);
    int round = 0;
    for (auto _ : state) {
        const QString value = QString::number(++round) + big;
        benchmark::DoNotOptimize(store.setString(QStringLiteral("third"), value));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 3 * 1024 * 1024);
}
BENCHMARK(BM_SetLargeTextIntoStoreHoldingTwo)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
