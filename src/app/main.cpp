#include "AppStartup.h"
#include "AppWindow.h"
#include "Logger.h"
#include "SystemTray.h"

#include <QApplication>
#include <QDir>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QStandardPaths>

Q_IMPORT_QML_PLUGIN(QuillnetPlugin)

int main(int argc, char* argv[]) {
    const bool selfTest = argc > 1 && qstrcmp(argv[1], "--self-test") == 0;
    if (selfTest) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillnet"));
    QApplication::setApplicationName(QStringLiteral("Quillnet"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLNET_VERSION));
    QApplication::setQuitOnLastWindowClosed(false); // hiding to the tray is not quitting

    Log::install(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("logs")));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    AppWindow window;
    SystemTray tray(&window);
    AppStartup::run(&window, &tray, selfTest);
    return QApplication::exec();
}
