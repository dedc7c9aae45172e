/*
 * Decides whether the download sections stay hidden by comparing the client's version with the one
 * in the server's settings list. It scans for the kVersionSetting entry and ignores entries with
 * other names; without a newer server version the answer stays true.
 */
#include "ServerConfig.h"

#include "AppSettings.h"
#include "CommonRequest.h"
#include "Logger.h"
#include "SpUtil.h"
#include "VersionCom.h"

#include <stdexcept>

QCoro::Task<bool> ServerConfig::hideDownloadSections() {
    return hideDownloadSections(AppSettings::appVersion());
}

// Takes the version by value because a coroutine may outlive the caller's argument while it is
// suspended on the request.
QCoro::Task<bool> ServerConfig::hideDownloadSections(QString ownVersion) {
    const BaseResponse response = co_await CommonRequest::getConfig();
    if (response.code != 0) co_return true;
    if (!response.data.is_array()) throw std::runtime_error("server settings are not a list");
    for (const Json& entry : response.data) {
        if (!entry.is_object()) throw std::runtime_error("server setting is not an object");
        auto name = entry.find("name");
        if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>() != kVersionSetting)
            continue;
        const QString own = ownVersion;
        SpUtil::setData(QStringLiteral("version"), own); // not awaited
        auto val = entry.find("val");
        if (val == entry.end() || !val->is_string()) throw std::runtime_error("client version setting is not text");
        const QString serverVersion = toQString(val->get<std::string>());
        Log::debug(QStringLiteral("version ") + serverVersion + QLatin1Char(' ') + own);
        // An empty version on either side decides nothing; the scan goes on to later entries.
        if (serverVersion.isEmpty() || own.isEmpty()) continue;
        // Own 1.9.0 against server 1.10.0 compares below zero and gives false; equal versions do
        // not.
        if (VersionCom::parse(own).compareTo(VersionCom::parse(serverVersion)) < 0) co_return false;
    }
    co_return true;
}
