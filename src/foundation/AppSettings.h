#pragma once

#include <QString>

// Build settings. Each one has a compiled-in default (CMake cache variable of the same name)
// and can be overridden at run time by the environment variable of the same name, which is
// how development runs and tests point the client at the local stand-ins.
namespace AppSettings {

QString apiBase();        // QUILLNET_API_BASE: origin + "/api"
QString hostFileUrl();    // QUILLNET_HOST_FILE_URL
QString geoIpapi();       // QUILLNET_GEO_IPAPI (origin; "/json" is appended)
QString geoIpapiCom();    // QUILLNET_GEO_IPAPICOM
QString geoIpinfo();      // QUILLNET_GEO_IPINFO
QString geoCfTrace();     // QUILLNET_GEO_CFTRACE (origin; "/cdn-cgi/trace" is appended)
QString website();        // QUILLNET_WEBSITE
QString downloadUrl();    // QUILLNET_DOWNLOAD_URL
QString shareUrl();       // QUILLNET_SHARE_URL
QString delayTestUrl();   // QUILLNET_DELAY_TEST_URL
QString configKey();      // QUILLNET_CONFIG_KEY (shared with the backend)
QString crispWebsiteId(); // QUILLNET_CRISP_WEBSITE_ID
QString supportEmail();   // QUILLNET_SUPPORT_EMAIL
double timeScale();       // QUILLNET_TIME_SCALE
QString credentialService(); // QUILLNET_CREDENTIAL_SERVICE: the session token's credential-store entry

// The client's own version, from the project version of the build.
QString appVersion();

// What the running program knows of itself.
struct PackageInfo {
    QString appName;
    QString version;     // major.minor.patch
    QString buildNumber;
};
PackageInfo packageInfo();

} // namespace AppSettings
