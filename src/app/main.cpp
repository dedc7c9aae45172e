#include "AppFonts.h"
#include "AppStartup.h"
#include "AppWindow.h"
#include "Logger.h"
#include "Platform.h"
#include "SystemTray.h"

#include <QApplication>
#include <QDir>
#include <QQmlExtensionPlugin>
#include <QStandardPaths>
#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_IMPORT_QML_PLUGIN(QuillnetPlugin)

int main(int argc, char* argv[]) {
#ifdef __GLIBC__
    // Pictures are decoded at full size and then scaled down, and replies arrive in large
    // buffers. A fixed threshold keeps such short-lived blocks in mappings of their own that go
    // back to the system when freed; glibc's sliding threshold would move them into the heap
    // after the first one, where they stay resident.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    AppFonts::prepare();
    const bool selfTest = argc > 1 && qstrcmp(argv[1], "--self-test") == 0;
    if (selfTest) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    // Qt's raster painter hands the rows of every large fill to the shared pool and waits for
    // them. The pool is sized by the processor count: on a machine with many cores that made a
    // thread per core, each with its stack and arena, to share repaints of a few thousand pixels,
    // and woke them on every frame of the home page's ornaments. One is plenty; the program's
    // own work runs on a pool of its own (Async::workers), so it never holds up a frame.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QApplication::setOrganizationName(QStringLiteral("Quillnet"));
    QApplication::setApplicationName(QStringLiteral("Quillnet"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLNET_VERSION));
    QApplication::setQuitOnLastWindowClosed(false); // hiding to the tray is not quitting
    // Ties the windows to the installed desktop entry (the icon follows after the first frame).
    QApplication::setDesktopFileName(QStringLiteral(QUILLNET_APP_ID));

    Log::install(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("logs")));

    AppWindow window;
    SystemTray tray(&window);
    // The system asking the program to end (logout, kill, a task manager, Ctrl+C) is a quit
    // like the tray's: the core is ended in order and puts the desktop's proxy setting back.
    Platform::onQuitRequest([&window](const QString& request) {
        Log::info(request + QStringLiteral(": quitting"));
        window.exitApp();
    });
    AppStartup::run(&window, &tray, selfTest);
    return QApplication::exec();
}
