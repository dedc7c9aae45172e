#include "ScreenTable.h"

#include "ChangeProxyPage.h"
#include "Dialogs.h"
#include "Navigator.h"
#include "NotificationDialogs.h"

#include <QUrl>

namespace ScreenTable {

void registerAll() {
    const QString views = QStringLiteral("qrc:/Quillnet/ui/");
    Navigator::registerPage(ChangeProxyPage::kPageName, QUrl(views + QStringLiteral("change_proxy/ChangeProxyPageView.qml")));
    // Pages that later screens provide; until then a plain page stands in so every button works.
    for (const QString& page : {QStringLiteral("LoginPageNew"), QStringLiteral("MineModalDialog")})
        Navigator::registerPage(page, QUrl(views + QStringLiteral("common/PlaceholderPage.qml")));

    for (const QString& kind : {DialogKind::Welcome, DialogKind::ForceOffline, DialogKind::Maintenance, DialogKind::NewVersion})
        Dialogs::registerDialog(kind, QUrl(views + QStringLiteral("dialogs/") + kind + QStringLiteral("View.qml")));
}

} // namespace ScreenTable
