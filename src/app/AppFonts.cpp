#include "AppFonts.h"

#include "Logger.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace AppFonts {

void load() {
    QString textFamily;
    for (const char* file : {":/Quillnet/assets/fonts/wqy-microhei.ttc", ":/Quillnet/assets/fonts/MaterialIcons-Regular.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id < 0) {
            Log::warning(QStringLiteral("font not loaded: ") + QString::fromLatin1(file));
            continue;
        }
        if (textFamily.isEmpty()) textFamily = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    if (!textFamily.isEmpty()) {
        QFont font(textFamily);
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
    }
}

} // namespace AppFonts
