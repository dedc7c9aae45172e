#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>

namespace TestSupport {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

void spin(int ms) { QTest::qWait(ms); }

QString homeDir() { return qEnvironmentVariable("QUILLNET_TEST_HOME"); }

QString dataDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString binPath(const QString& name) { return QDir(QStringLiteral(QUILLNET_BIN_DIR)).filePath(name); }

} // namespace TestSupport
