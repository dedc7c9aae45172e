#include "AgreementPage.h"

#include "Dialogs.h"
#include "Logger.h"
#include "Navigator.h"
#include "ServiceRegistry.h"
#include "UrlUtils.h"

#include <QTimer>
#include <QUrl>

const QString AgreementPage::kPageName = QStringLiteral("AgreementPage");

namespace {
// In the navigator's table before anything can ask for the page (tools and tests included).
} // namespace

AgreementPage::AgreementPage(QObject* parent) : QObject(parent) {}

void AgreementPage::setType(int type) {
    if (type == m_type) return;
    m_type = type;
    Q_EMIT typeChanged();
}

QString AgreementPage::title() const { return m_type == 2 ? QStringLiteral("隐私协议") : QStringLiteral("服务条款"); }

void AgreementPage::componentComplete() { QTimer::singleShot(0, this, &AgreementPage::open); }

void AgreementPage::open() {
    // The page only hands the address on; a refusal is the log's business.
    Dialogs::openExternalUrlOrLog(QUrl(UrlUtils::agreementUrl(m_type)), QStringLiteral("agreement"));
    ServiceRegistry::find<Navigator>()->closePage(kPageName);
}
