#pragma once

#include <QString>

#include <QCoroTask>

// Named accessors for the preference keys that several parts of the client share.
namespace CacheUtils {

QString getCurrentProxyNodeName();                          // "kvr_current_proxy", "ALL-auto"
QCoro::Task<bool> setCurrentProxyNodeName(const QString& tag);
QString getCurrentProxyShowName();                          // "kvr_current_proxy_show_name"
QCoro::Task<bool> setCurrentProxyShowName(const QString& text);

QString configKey(bool isFromCN); // "current_config-1-v" or "current_config-2-v"
QString getCurrentConfig(bool isFromCN);
QCoro::Task<bool> setCurrentConfig(bool isFromCN, const QString& text);

QCoro::Task<> saveSelectedRegion(QString code);
QCoro::Task<bool> saveFirstSelectedRegion();
QString loadSelectedRegion();     // "selected_region", "cn"
bool loadIsFirstSelectedRegion(); // "first_selected_region", true

} // namespace CacheUtils
