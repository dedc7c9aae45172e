#include "CacheUtils.h"

#include "SpUtil.h"

namespace CacheUtils {

QString getCurrentProxyNodeName() {
    return SpUtil::getData<QString>(QStringLiteral("kvr_current_proxy"), QStringLiteral("ALL-auto"));
}

QCoro::Task<bool> setCurrentProxyNodeName(const QString& tag) {
    return SpUtil::setData(QStringLiteral("kvr_current_proxy"), tag);
}

QString getCurrentProxyShowName() {
    return SpUtil::getData<QString>(QStringLiteral("kvr_current_proxy_show_name"),
                                    QStringLiteral("自动连接,ALL-auto"));
}

QCoro::Task<bool> setCurrentProxyShowName(const QString& text) {
    return SpUtil::setData(QStringLiteral("kvr_current_proxy_show_name"), text);
}

QString configKey(bool isFromCN) {
    return QStringLiteral("current_config-") + (isFromCN ? QStringLiteral("1") : QStringLiteral("2")) +
           QStringLiteral("-v");
}

QString getCurrentConfig(bool isFromCN) { return SpUtil::getData<QString>(configKey(isFromCN), QString()); }

QCoro::Task<bool> setCurrentConfig(bool isFromCN, const QString& text) {
    return SpUtil::setData(configKey(isFromCN), text);
}

QCoro::Task<> saveSelectedRegion(QString code) {
    co_await saveFirstSelectedRegion();
    co_await SpUtil::setData(QStringLiteral("selected_region"), code);
}

QCoro::Task<bool> saveFirstSelectedRegion() { return SpUtil::setData(QStringLiteral("first_selected_region"), false); }

QString loadSelectedRegion() { return SpUtil::getData<QString>(QStringLiteral("selected_region"), QStringLiteral("cn")); }

bool loadIsFirstSelectedRegion() { return SpUtil::getData<bool>(QStringLiteral("first_selected_region"), true); }

} // namespace CacheUtils
