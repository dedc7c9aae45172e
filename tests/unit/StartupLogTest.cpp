/*
 * Checks a log file that is bounded by a head and a tail size. The first test writes far past the
 * bound and then walks the file line by line, using the number in each line to prove that the
 * lines are whole, in order and missing only where the drop line says so. The second checks that a
 * start empties the file and that an absent folder makes appends fail only until it exists.
 */
#include "StartupLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray numbered(int i) { return QByteArray("line ") + QByteArray::number(i) + QByteArray(" of a busy core\n"); }

} // namespace

// A log written far past its bound, in single lines and in chunks of many lines (as a core's
// output arrives when the client was busy), one of them larger than the whole tail.
TEST(StartupLog, KeepsItsHeadAndItsNewestLinesAndSaysWhatItDropped) {
    struct Case {
        const char* name;
        int linesPerAppend;
    } cases[] = {{"line by line", 1}, {"in chunks", 37}, {"a chunk larger than the tail", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("startup_debug.log"));
        constexpr qint64 kHead = 1000, kTail = 4000;
        StartupLog log(kHead, kTail);
        QString error;
        ASSERT_TRUE(log.start(path, &error));
        qint64 largest = 0;
        int next = 0;
        // An append can carry the count past 3000: with 37 lines each, the 82nd append ends at
        // 3034. The later checks therefore use next as the number of lines written.
        while (next < 3000) {
            QByteArray chunk;
            for (int i = 0; i < c.linesPerAppend; ++i) chunk += numbered(next++);
            ASSERT_TRUE(log.append(chunk, &error)) << error.toStdString();
            // Measured after each append, so a file that outgrew the bound for a while and was cut
            // back later is noticed too.
            largest = std::max(largest, QFile(path).size());
        }
        const QByteArray text = readFile(path);
        const QList<QByteArray> lines = text.split('\n');
        ASSERT_TRUE(text.endsWith('\n'));
        const QRegularExpression drop(QStringLiteral("^\\[\\.\\.\\. (\\d+) bytes of output dropped here"));
        qsizetype dropAt = -1;
        qint64 dropped = 0;
        int expected = 0; // the number the next kept line carries
        qint64 head = 0;
        // The text ends with a newline, so split leaves an empty last element, which the loop
        // stops short of.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const auto match = drop.match(QString::fromUtf8(lines[i]));
            if (match.hasMatch()) {
                ASSERT_EQ(dropAt, -1) << "a second drop line";
                dropAt = i;
                dropped = match.captured(1).toLongLong();
                // The lines that were dropped are exactly the bytes it reports.
                const qint64 droppedBytes = dropped;
                // Adds up whole numbered lines until the reported size is reached. A drop that cut
                // a line would overshoot the sum, and expected is left at the first line that must
                // follow the gap.
                qint64 sum = 0;
                while (sum < droppedBytes) sum += numbered(expected++).size();
                EXPECT_EQ(sum, droppedBytes);
                continue;
            }
            ASSERT_EQ(lines[i] + '\n', numbered(expected)) << "line " << i << " is not whole or out of order";
            ++expected;
            // The one is the newline that split took away.
            if (dropAt < 0) head += lines[i].size() + 1;
        }
        ASSERT_GE(dropAt, 1) << "the head is kept";
        EXPECT_LE(head, kHead);
        EXPECT_GT(head, kHead - numbered(3000).size()) << "the head is filled with whole lines";
        EXPECT_EQ(expected, next) << "the newest line is the last one";
        const qint64 dropLine = lines[dropAt].size() + 1;
        EXPECT_LE(largest, kHead + kTail + dropLine) << "the bound held all along";
        // Works out as the smaller of 4000 / 2 - 100 = 1900 and 22 * 100 = 2200, so at least 1900
        // bytes must follow the drop line.
        EXPECT_GE(text.size() - head - dropLine, std::min<qint64>(kTail / 2 - 100, numbered(0).size() * 100))
            << "the newest part is kept, not only the last line";
    }
}

TEST(StartupLog, EachStartEmptiesTheFileAndAMissingFolderOnlyDelaysIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("later/startup_debug.log"));
    StartupLog log;
    QString error;
    ASSERT_TRUE(log.start(path, &error));
    // The text of a failed append is not kept for later: the file read below holds only the first
    // run.
    EXPECT_FALSE(log.append("before the folder\n", &error));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("later"))));
    ASSERT_TRUE(log.append("first run\n", &error));
    EXPECT_EQ(readFile(path), QByteArray("first run\n"));

    StartupLog second;
    ASSERT_TRUE(second.start(path, &error));
    // Read before any append, so it is start itself that emptied the file.
    EXPECT_EQ(readFile(path), QByteArray());
    ASSERT_TRUE(second.append("second run\n", &error));
    EXPECT_EQ(readFile(path), QByteArray("second run\n"));
}
