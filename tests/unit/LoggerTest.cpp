/*
 * Logs a registered secret in two ways, through Log and through Qt's own messages, then reads the
 * log file back to see that the secret was masked and ordinary text kept.
 */
#include "Logger.h"

#include <QDebug>
#include <QFile>

#include <gtest/gtest.h>

TEST(Logger, RegisteredSecretsNeverReachTheFile) {
    const QString token = QStringLiteral("tok-3f9a0c2d7e11b4");
    Log::registerSecret(token);
    Log::info(QStringLiteral("Authorization: ") + token);
    qWarning() << "qt message with" << token;
    Log::registerSecret(QStringLiteral("short")); // too short to mask safely: ignored
    Log::info(QStringLiteral("a short word stays"));

    // Read through a second handle with no flush before it, so the lines must already be in the
    // file by now.
    QFile file(Log::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(token));
    EXPECT_TRUE(text.contains(QStringLiteral("Authorization: ***")));
    EXPECT_TRUE(text.contains(QStringLiteral("a short word stays")));
}
