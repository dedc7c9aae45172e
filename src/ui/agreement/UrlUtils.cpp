/*
 * Picks a policy page by the stored language and puts its path behind the website address from
 * AppSettings.
 */
#include "UrlUtils.h"

#include "AppSettings.h"
#include "SpUtil.h"

namespace {
bool chinese() {
    const QString language = SpUtil::getData<QString>(QStringLiteral("lan"), QStringLiteral("zh_CN"));
    // Cutting at the first underscore makes "zh_CN", "zh_TW" and plain "zh" all count as Chinese,
    // while "en_US" does not.
    return !language.isEmpty() && language.section(QLatin1Char('_'), 0, 0) == QLatin1String("zh");
}

QString onWebsite(const QString& path) { return AppSettings::website() + path; }
} // namespace

QString UrlUtils::getTeamOfServiceUrl() {
    return onWebsite(chinese() ? QStringLiteral("/TermsofServiceCn.html") : QStringLiteral("/TermsofServiceEng.html"));
}

QString UrlUtils::getPolicyUrl() {
    return onWebsite(chinese() ? QStringLiteral("/PrivacyPolicyCn.html") : QStringLiteral("/PrivacyPolicyEng.html"));
}

// Any type other than 2 falls back to the terms of service.
QString UrlUtils::agreementUrl(int type) { return type == 2 ? getPolicyUrl() : getTeamOfServiceUrl(); }
