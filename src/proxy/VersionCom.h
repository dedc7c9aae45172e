#pragma once

#include <QString>

#include <stdexcept>

// A dotted major.minor.patch version whose parts compare as numbers.
struct VersionCom {
    int major = 0;
    int minor = 0;
    int patch = 0;

    class FormatError : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };

    // Exactly three decimal parts; anything else throws FormatError.
    static VersionCom parse(const QString& text);
    int compareTo(const VersionCom& other) const;
    QString toString() const;

    bool operator==(const VersionCom&) const = default;
};
