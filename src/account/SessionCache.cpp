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

QCoro::Task<LoginInfo> getLoginInfo() {
    const Json json = co_await SpUtil::getMap(kTokenInfo, Json::object());
    co_return LoginInfo::fromJson(json);
}

bool tokenInVault() {
    const QString text = SpUtil::getData<QString>(kTokenInfo, QString());
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    return json.is_object() && !json.empty() && !json.contains("token");
}

QCoro::Task<bool> cacheUUID(QString uuid) { return SpUtil::setData(QStringLiteral("sub_uuid"), uuid); }

} // namespace CacheUtils
