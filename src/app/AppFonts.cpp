#include "AppFonts.h"

#include "Logger.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>

#ifdef QUILLNET_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

namespace AppFonts {

namespace {
const QString kTextFamily = QStringLiteral("WenQuanYi Micro Hei");
const QString kIconFamily = QStringLiteral("Material Icons");
const QString kSystemIconFile = QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// Registers a font of the resources; its first family, or empty when it does not load.
QString addBundled(const char* file) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    if (id < 0) {
        Log::warning(QStringLiteral("font not loaded: ") + QString::fromLatin1(file));
        return {};
    }
    return QFontDatabase::applicationFontFamilies(id).value(0);
}
#ifdef QUILLNET_FONTCONFIG
std::thread& configReader() {
    static std::thread reader;
    return reader;
}
#endif
} // namespace

void prepare() {
#ifdef QUILLNET_FONTCONFIG
    // A dozen XML files and the cache of every installed face: read on the interface thread,
    // they held it up when the engine's loader thread, reading the root view meanwhile, needed
    // it. Fontconfig keeps what is read here as its configuration, which Qt then takes up.
    configReader() = std::thread([] { FcInit(); });
#endif
}

void load() {
#ifdef QUILLNET_FONTCONFIG
    if (configReader().joinable()) configReader().join();
#endif
    // Qt reads a bundled font whole into memory, and once more for each face it opens (5 MB for
    // the text face, 0.5 MB for the icons): where the system already has the same face, that
    // copy serves.
    QString textFamily = kTextFamily;
    if (!QFontDatabase::hasFamily(kTextFamily)) textFamily = addBundled(":/Quillnet/assets/fonts/wqy-microhei.ttc");
    // The icon face's package also installs it as compressed web fonts, and Qt may pick one of
    // those for the family: FreeType then unpacks it into memory at every start (3 ms). The
    // package's TrueType file, registered last, is the one Qt opens, read from the disk.
    const QString iconFile = QStandardPaths::locate(QStandardPaths::GenericDataLocation, kSystemIconFile);
    const bool systemIcons = !iconFile.isEmpty() && QFontDatabase::addApplicationFont(iconFile) >= 0;
    if (!systemIcons && !QFontDatabase::hasFamily(kIconFamily)) addBundled(":/Quillnet/assets/fonts/MaterialIcons-Regular.ttf");
    QFont font = QGuiApplication::font();
    if (!textFamily.isEmpty()) {
        font = QFont(textFamily);
        font.setPixelSize(14);
    }
    // Drawn unhinted, the text looks the same at the sizes this window uses (10 to 24 pixels),
    // and each size of the face no longer carries the hinter's state and outlines: 0.5 MB for
    // the home page and the consent notice.
    font.setHintingPreference(QFont::PreferNoHinting);
    QGuiApplication::setFont(font);
}

void warmHomePageFaces() {
    // Slices keep the event loop turning: the loader thread waits on the interface thread at
    // times.
    const auto warm = [](const auto& self, std::size_t next) -> void {
        if (next >= std::size(kHomePageFaces)) return;
        QFont font = QGuiApplication::font();
        font.setPixelSize(kHomePageFaces[next].pixelSize);
        font.setWeight(kHomePageFaces[next].weight);
        QFontMetricsF(font).height();
        QTimer::singleShot(0, QCoreApplication::instance(), [self, next] { self(self, next + 1); });
    };
    QTimer::singleShot(0, QCoreApplication::instance(), [warm] { warm(warm, 0); });
}

} // namespace AppFonts
