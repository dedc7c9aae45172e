#include "AppWindow.h"

#include "AppFonts.h"
#include "AppVisibility.h"
#include "Dialogs.h"
#include "ImageMark.h"
#include "Logger.h"
#include "MineModalDialog.h"
#include "Navigator.h"
#include "ScreenTable.h"
#include "ServiceRegistry.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QPixmap>
#include <QScreen>

namespace {
const QUrl kRootView(QStringLiteral("qrc:/Quillnet/app/MainApp.qml"));
}

AppWindow::AppWindow(QObject* parent) : QObject(parent) {
    chooseControlsStyle();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    // The root view's documents are read and their types resolved on the engine's loader thread
    // while start-up reads the fonts and the preferences and makes the window; only building the
    // home page is left for when it is shown.
    m_rootViewPreload = std::make_unique<QQmlComponent>(&m_engine, kRootView, QQmlComponent::Asynchronous);
}

// The window holds the root view, which the engine must outlive.
AppWindow::~AppWindow() { delete m_window.data(); }

void AppWindow::chooseControlsStyle() { qputenv("QT_QUICK_CONTROLS_STYLE", "Basic"); }

void AppWindow::chooseRenderer() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
#ifdef Q_OS_LINUX
    // Without a render node there is no graphics card to draw with. Asking OpenGL itself would
    // load the whole software rasteriser just to learn that: a sixth of a second and 50 MB.
    const bool noCard = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    const bool forced = qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE") != 0;
    const bool inSoftware = noCard || forced;
    Log::info(QStringLiteral("window: %1, scene graph %2")
                  .arg(noCard ? QStringLiteral("no graphics card") : forced ? QStringLiteral("software OpenGL asked for")
                                                                          : QStringLiteral("graphics card"),
                       inSoftware ? QStringLiteral("software") : QStringLiteral("default")));
    if (inSoftware) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
}

void AppWindow::setWindow() {
    chooseRenderer();
    // Made in code rather than from a document: a document would wait for the loader thread,
    // which is reading the root view meanwhile, and the window's own set-up would come after it.
    m_window = new QQuickWindow;
    m_window->setFlags(Qt::Window | Qt::FramelessWindowHint);
    m_window->setColor(Qt::transparent);
    m_window->setTitle(QStringLiteral("Quillnet"));
    const QSize size(kWidth, kHeight);
    m_window->resize(size);
    m_window->setMinimumSize(size);
    m_window->setMaximumSize(size);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        m_window->setScreen(screen);
        m_window->setPosition(frame.topLeft());
    }
    ServiceRegistry::find<AppVisibility>()->track(m_window);
    followHomeCovers();
    // Start-up timing for the window benchmark: the first frame, which has the home page in it.
    QObject::connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_firstFrameLogged) return;
        m_firstFrameLogged = true;
        Log::info(QStringLiteral("window: first home frame at %1").arg(QDateTime::currentMSecsSinceEpoch()));
        ServiceRegistry::find<AppVisibility>()->setHomeDrawn();
        m_rootDrawn.trigger();
    });
    // The platform's window is made now, while the loader thread works.
    m_window->create();
}

void AppWindow::showMainApp() {
    ScreenTable::registerAll();
    if (!m_rootViewPreload->isLoading()) {
        buildRootView();
        return;
    }
    connect(m_rootViewPreload.get(), &QQmlComponent::statusChanged, this, [this] { buildRootView(); },
            Qt::SingleShotConnection);
    AppFonts::warmHomePageFaces();
}

void AppWindow::buildRootView() {
    QObject* root = m_rootViewPreload->beginCreate(m_engine.rootContext());
    auto* view = qobject_cast<QQuickItem*>(root);
    if (!view) {
        delete root;
        Log::error(QStringLiteral("start-up failed, quitting: the root view could not be created: ") +
                   m_rootViewPreload->errorString().trimmed());
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        return;
    }
    // Mapped first: the display answers while the view is built, and the first frame, drawn
    // once it is built, has the home page in it.
    m_window->show();
    m_window->requestActivate();
    root->setParent(m_window);
    view->setParentItem(m_window->contentItem());
    m_rootViewPreload->completeCreate();
    // The view now holds the compiled documents itself. (This may run in the component's own
    // signal.)
    m_rootViewPreload.release()->deleteLater();
}

QCoro::Task<> AppWindow::rootShown() { co_await m_rootDrawn.wait(std::chrono::seconds(1)); }

void AppWindow::chooseIcon() {
    // The installation puts the icon into the hicolor theme at each size, named like its desktop
    // entry. The files are read here, each straight by the PNG decoder: Qt's theme lookup leaves
    // the format to guess, which loads every image plugin installed, and keeps every size the
    // theme has, up to 512 px (2.7 MB together). Large icons come from the desktop entry; the
    // window's own serves title bars, task switchers and the tray.
    const QString name = QGuiApplication::desktopFileName();
    QImage builtIn;
    QIcon icon;
    for (const int side : kIconSides) {
        const QString installed = name.isEmpty()
            ? QString()
            : QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(side).arg(name));
        QImage image = installed.isEmpty() ? QImage() : ImageMark::readRaster(installed);
        if (image.isNull()) {
            if (builtIn.isNull()) builtIn = ImageMark::readRaster(QStringLiteral(":/Quillnet/assets/images/icon.png"));
            image = builtIn.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    QApplication::setWindowIcon(icon);
}

void AppWindow::showApp() {
    if (!m_window) return;
    if (m_window->visibility() == QWindow::Minimized) m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void AppWindow::hideApp() {
    if (m_window) m_window->hide();
}

// The home page is covered while a page or the account sheet is on top of it.
void AppWindow::followHomeCovers() {
    auto* navigator = ServiceRegistry::find<Navigator>();
    auto* sheet = ServiceRegistry::find<MineModalDialog>();
    auto* dialogs = ServiceRegistry::find<Dialogs>();
    const auto follow = [navigator, sheet, dialogs] {
        ServiceRegistry::find<AppVisibility>()->setCovers(!navigator->pages().isEmpty() || sheet->isOpen(),
                                                          !dialogs->openKinds().isEmpty());
    };
    connect(navigator, &Navigator::pagesChanged, this, follow);
    connect(sheet, &MineModalDialog::openChanged, this, follow);
    connect(dialogs, &Dialogs::openKindsChanged, this, follow);
    follow();
}

void AppWindow::toggleAppVisibility() {
    if (m_window && m_window->isVisible() && m_window->visibility() != QWindow::Minimized)
        hideApp();
    else
        showApp();
}

void AppWindow::exitApp() {
    // A quit asked for before the window exists (the system's, during start-up) quits all the same.
    if (m_window) {
        m_window->close();
        m_window->deleteLater();
    }
    QGuiApplication::quit();
}
