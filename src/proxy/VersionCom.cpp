/*
 * Parses three-part versions and orders them number by number, so that 1.10.0 ranks above 1.9.5,
 * which a text comparison would get wrong.
 */
#include "VersionCom.h"

#include <QStringList>

VersionCom VersionCom::parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    // split keeps empty parts: "1.2" fails here, while "1..2" has three parts and fails below on
    // the empty one. A part too large for int fails there too.
    if (parts.size() != 3) throw FormatError("Invalid version format");
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok, 10);
        if (!ok) throw FormatError("Invalid version format: " + parts[i].toStdString() + " is not a number");
    }
    return {values[0], values[1], values[2]};
}

int VersionCom::compareTo(const VersionCom& other) const {
    if (major != other.major) return major < other.major ? -1 : 1;
    if (minor != other.minor) return minor < other.minor ? -1 : 1;
    if (patch != other.patch) return patch < other.patch ? -1 : 1;
    return 0;
}

QString VersionCom::toString() const {
    return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.') +
           QString::number(patch);
}
