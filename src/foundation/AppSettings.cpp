/*
 * Resolves build settings at the moment of the call, reading the environment first and falling
 * back to the compiled-in default. Nothing is cached here, so a variable changed while the program
 * runs shows at the next call. The version and build number come from the build alone and have no
 * run-time override.
 */
#include "AppSettings.h"

#include "BuildSettings.h"

#include <QByteArray>

namespace {
// An empty variable counts as unset, so the environment can replace a default but not blank it.
QString setting(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(value);
}
} // namespace

namespace AppSettings {

QString apiBase() { return setting("QUILLNET_API_BASE", QUILLNET_DEFAULT_API_BASE); }
QString hostFileUrl() { return setting("QUILLNET_HOST_FILE_URL", QUILLNET_DEFAULT_HOST_FILE_URL); }
QString geoIpapi() { return setting("QUILLNET_GEO_IPAPI", QUILLNET_DEFAULT_GEO_IPAPI); }
QString geoIpapiCom() { return setting("QUILLNET_GEO_IPAPICOM", QUILLNET_DEFAULT_GEO_IPAPICOM); }
QString geoIpinfo() { return setting("QUILLNET_GEO_IPINFO", QUILLNET_DEFAULT_GEO_IPINFO); }
QString geoCfTrace() { return setting("QUILLNET_GEO_CFTRACE", QUILLNET_DEFAULT_GEO_CFTRACE); }
QString website() { return setting("QUILLNET_WEBSITE", QUILLNET_DEFAULT_WEBSITE); }
QString downloadUrl() { return setting("QUILLNET_DOWNLOAD_URL", QUILLNET_DEFAULT_DOWNLOAD_URL); }
QString shareUrl() { return setting("QUILLNET_SHARE_URL", QUILLNET_DEFAULT_SHARE_URL); }
QString delayTestUrl() { return setting("QUILLNET_DELAY_TEST_URL", QUILLNET_DEFAULT_DELAY_TEST_URL); }
QString configKey() { return setting("QUILLNET_CONFIG_KEY", QUILLNET_DEFAULT_CONFIG_KEY); }
QString crispWebsiteId() { return setting("QUILLNET_CRISP_WEBSITE_ID", QUILLNET_DEFAULT_CRISP_WEBSITE_ID); }
QString supportEmail() { return setting("QUILLNET_SUPPORT_EMAIL", QUILLNET_DEFAULT_SUPPORT_EMAIL); }
QString credentialService() { return setting("QUILLNET_CREDENTIAL_SERVICE", QUILLNET_DEFAULT_CREDENTIAL_SERVICE); }

// Text that is not a number, zero and negative values fall back to 1.0: "0.1" gives 0.1, while
// "0", "-2" and "fast" give 1.0.
double timeScale() {
    bool ok = false;
    const double scale = setting("QUILLNET_TIME_SCALE", QUILLNET_DEFAULT_TIME_SCALE).toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

QString appVersion() { return QStringLiteral(QUILLNET_VERSION); }

PackageInfo packageInfo() { return {QStringLiteral("Quillnet"), appVersion(), QStringLiteral(QUILLNET_BUILD_NUMBER)}; }

} // namespace AppSettings
