#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

// One choice of the region class: mainland China ("CN") or everywhere else ("OTHER").
struct RegionModel {
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString displayName MEMBER displayName)
public:
    QString code;
    QString name;
    QString displayName;

    // Two models are the same choice when their codes are equal.
    bool operator==(const RegionModel& other) const { return code == other.code; }
    QString toString() const;

    static RegionModel china();
    static RegionModel other();
    static QList<RegionModel> all(); // the picker's choices, in its order
    // The model whose code equals `code` upper-cased; "CN" when none does.
    static RegionModel fromCode(const QString& code);
};
Q_DECLARE_METATYPE(RegionModel)

inline size_t qHash(const RegionModel& model, size_t seed = 0) { return qHash(model.code, seed); }
