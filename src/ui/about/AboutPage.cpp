/*
 * Builds the version label from package information that loadPackageInfo() stores before it
 * signals a re-read.
 */
#include "AboutPage.h"

const QString AboutPage::kPageName = QStringLiteral("AboutPage");

AboutPage::AboutPage(QObject* parent) : QObject(parent) {}

void AboutPage::loadPackageInfo() {
    m_package = AppSettings::packageInfo();
    Q_EMIT packageInfoChanged();
}

QString AboutPage::versionText() const {
    const QString version = m_package ? m_package->version : QStringLiteral("1.0.3");
    const QString build = m_package ? m_package->buildNumber : QStringLiteral("12");
    // Version 2.1.0 with build 7 gives v2.1.0.7.
    return QStringLiteral("v") + version + QLatin1Char('.') + build;
}
