/*
 * Supplies the two fixed region choices and finds one by code. Each call builds new values, so
 * callers share no state.
 */
#include "RegionModel.h"

QString RegionModel::toString() const {
    return QStringLiteral("RegionModel(code: ") + code + QStringLiteral(", name: ") + name +
           QStringLiteral(", displayName: ") + displayName + QLatin1Char(')');
}

RegionModel RegionModel::china() {
    return {QStringLiteral("CN"), QStringLiteral("china"), QStringLiteral("中国大陆")};
}

RegionModel RegionModel::other() {
    return {QStringLiteral("OTHER"), QStringLiteral("other"), QStringLiteral("其他地区")};
}

QList<RegionModel> RegionModel::all() { return {china(), other()}; }

RegionModel RegionModel::fromCode(const QString& code) {
    const QString wanted = code.toUpper();
    for (const RegionModel& model : all())
        if (model.code == wanted) return model;
    // Reached for an empty or unknown code: "cn" becomes "CN" and matches above, while "hk"
    // becomes "HK", matches neither model and ends here.
    return china();
}
