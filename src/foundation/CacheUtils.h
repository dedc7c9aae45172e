#pragma once

#include "LoginInfo.h"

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

// The stored session ("token_info") and the user identifier of the last sign-in ("sub_uuid").
// The session token itself rests in the platform credential store when one answers; only
// where none does is it kept in "token_info", in a preference file readable by its owner only.
QCoro::Task<bool> cacheLoginInfo(LoginInfo info);
// The stored session, or the default record when there is none; its token is empty when it
// rests in the credential store (tokenInVault). Throws when "token_info" is not a JSON object
// or holds members of the wrong type.
QCoro::Task<LoginInfo> getLoginInfo();
// Whether a stored session keeps its token in the credential store (TokenVault::load).
bool tokenInVault();
QCoro::Task<bool> cacheUUID(QString uuid);

} // namespace CacheUtils
