// Writes preference values in a tight loop until it is killed; the store tests kill it at
// random moments and check that the file always parses.
// Usage: quillnet-prefwriter <store-path> <value-bytes>
#include "PreferenceStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    QCoreApplication app(argc, argv);
    PreferenceStore store(QString::fromLocal8Bit(argv[1]));
    store.load();
    const int size = std::atoi(argv[2]);
    // Rounds go on from what the file holds, so a reader can tell which write came last.
    const qint64 first = store.getInt(QStringLiteral("round")).value_or(0) + 1;
    for (qint64 round = first;; ++round) {
        const QString value = QString::number(round).leftJustified(size, QLatin1Char('x'));
        store.setString(QStringLiteral("text"), value);
        store.setInt(QStringLiteral("round"), round);
        // "ready" once a whole round is on disk: on a loaded machine a kill a few milliseconds
        // after start-up would otherwise never meet a write at all.
        if (round == first) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
