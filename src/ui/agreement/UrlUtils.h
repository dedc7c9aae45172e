#pragma once

#include <QString>

// The addresses of the policy pages on the product website, by the stored language ("lan",
// "zh_CN" when absent): Chinese pages when its part before the first "_" is "zh", English
// otherwise (an empty value included).
class UrlUtils {
public:
    static QString getTeamOfServiceUrl();
    static QString getPolicyUrl();
    // The page of an agreement type: 1 terms of service, 2 privacy policy.
    static QString agreementUrl(int type);
};
