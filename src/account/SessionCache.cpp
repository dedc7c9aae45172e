/*
 * Splits a session between two places: the record goes to the preference store as JSON, the token
 * to TokenVault, staying in the record only when the vault does not take it. On reading, a stored
 * record without a token member is the sign that the vault has it.
 */
#include "SessionCache.h"

#include "SpUtil.h"
#include "TokenVault.h"

namespace CacheUtils {

namespace {
const QString kTokenInfo = QStringLiteral("token_info");
} // namespace

QCoro::Task<bool> cacheLoginInfo(LoginInfo info) {
    if (!info.uuid.isEmpty()) co_await cacheUUID(info.uuid);
    Json json = info.toJson();
    bool tokenInFile = false;
    if (!info.token.isEmpty()) {
        if (co_await TokenVault::store(info.token)) json.erase("token");
        else tokenInFile = true;
    }
    if (tokenInFile) TokenVault::protectPreferenceFile(); // before the token reaches the file
    const bool stored = co_await SpUtil::setMapData(kTokenInfo, json);
    if (tokenInFile) TokenVault::protectPreferenceFile(); // in case the write created the file
    co_return stored;
}

QCoro::Task<LoginInfo> getLoginInfo(bool* tokenInVault) {
    const Json json = co_await SpUtil::getMap(kTokenInfo, Json::object());
    LoginInfo info = LoginInfo::fromJson(json);
    // An empty record means that no session was stored, so it does not point to the vault.
    if (tokenInVault) *tokenInVault = !json.empty() && !json.contains("token");
    co_return info;
}

QCoro::Task<bool> cacheUUID(QString uuid) { return SpUtil::setData(QStringLiteral("sub_uuid"), uuid); }

} // namespace CacheUtils
