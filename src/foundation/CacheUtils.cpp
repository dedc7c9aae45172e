/*
 * Maps fixed preference keys to typed reads and writes through SpUtil, with the default for an
 * unset key given at the read. The setters and getLoginInfo return tasks to be awaited; the other
 * getters answer at once. A sign-in is split up: the user identifier goes under its own key, the
 * token to TokenVault if that accepts it, and the rest into a JSON map.
 */
#include "CacheUtils.h"

#include "SpUtil.h"
#include "TokenVault.h"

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

// The read and the write both take their key from here, so the two origins' configurations never
// overwrite each other.
QString configKey(bool isFromCN) {
    return QStringLiteral("current_config-") + (isFromCN ? QStringLiteral("1") : QStringLiteral("2")) +
           QStringLiteral("-v");
}

QString getCurrentConfig(bool isFromCN) { return SpUtil::getData<QString>(configKey(isFromCN), QString()); }

QCoro::Task<bool> setCurrentConfig(bool isFromCN, const QString& text) {
    return SpUtil::setData(configKey(isFromCN), text);
}

// The first-selection flag is cleared before the code is written, and neither write's result
// reaches the caller.
QCoro::Task<> saveSelectedRegion(QString code) {
    co_await saveFirstSelectedRegion();
    co_await SpUtil::setData(QStringLiteral("selected_region"), code);
}

QCoro::Task<bool> saveFirstSelectedRegion() { return SpUtil::setData(QStringLiteral("first_selected_region"), false); }

QString loadSelectedRegion() { return SpUtil::getData<QString>(QStringLiteral("selected_region"), QStringLiteral("cn")); }

bool loadIsFirstSelectedRegion() { return SpUtil::getData<bool>(QStringLiteral("first_selected_region"), true); }

namespace {
const QString kTokenInfo = QStringLiteral("token_info");
} // namespace

QCoro::Task<bool> cacheLoginInfo(LoginInfo info) {
    if (!info.uuid.isEmpty()) co_await cacheUUID(info.uuid);
    Json json = info.toJson();
    bool tokenInFile = false;
    if (!info.token.isEmpty()) {
        // The token leaves the JSON only after the vault reports it stored; otherwise the file is
        // its fallback.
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

// Judges by the stored text alone, without asking the vault. Parsing runs with exceptions off, so
// empty or malformed text yields a discarded value, which is not an object and gives false.
bool tokenInVault() {
    const QString text = SpUtil::getData<QString>(kTokenInfo, QString());
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    return json.is_object() && !json.empty() && !json.contains("token");
}

QCoro::Task<bool> cacheUUID(QString uuid) { return SpUtil::setData(QStringLiteral("sub_uuid"), uuid); }

} // namespace CacheUtils
