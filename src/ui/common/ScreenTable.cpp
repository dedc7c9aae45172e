/*
 * Pairs page names and dialog kinds with the resource addresses of their QML views. Pages are
 * entered in Navigator and dialogs in Dialogs, under the same identifiers their own classes
 * declare. The addresses are strings joined at run time, so the compiler does not check them:
 * moving or renaming a view file needs the matching change here.
 */
#include "ScreenTable.h"

#include "AboutPage.h"
#include "AgreementPage.h"
#include "BindPage.h"
#include "ChangeProxyPage.h"
#include "ConsentDialog.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "FuncTionSettingPage.h"
#include "HelperPage.h"
#include "LogPage.h"
#include "LoginPageNew.h"
#include "Navigator.h"
#include "NotificationDialogs.h"
#include "Prompt.h"
#include "RegionModal.h"

#include <QUrl>

namespace ScreenTable {

void registerAll() {
    // The closing slash matters, as the paths below are appended without a separator.
    const QString views = QStringLiteral("qrc:/Quillnet/ui/");
    Navigator::registerPage(ChangeProxyPage::kPageName, QUrl(views + QStringLiteral("change_proxy/ChangeProxyPageView.qml")));
    Navigator::registerPage(LoginPageNew::kPageName, QUrl(views + QStringLiteral("login/LoginPageNewView.qml")));
    Navigator::registerPage(BindPage::kPageName, QUrl(views + QStringLiteral("login/BindPageView.qml")));
    Navigator::registerPage(DevicePage::kPageName, QUrl(views + QStringLiteral("devices/DevicePageView.qml")));
    Navigator::registerPage(AgreementPage::kPageName, QUrl(views + QStringLiteral("agreement/AgreementPageView.qml")));
    Navigator::registerPage(AboutPage::kPageName, QUrl(views + QStringLiteral("about/AboutPageView.qml")));
    Navigator::registerPage(HelperPage::kPageName, QUrl(views + QStringLiteral("help/HelperPageView.qml")));
    Navigator::registerPage(FuncTionSettingPage::kPageName, QUrl(views + QStringLiteral("settings/FuncTionSettingPageView.qml")));
    Navigator::registerPage(LogPage::kPageName, QUrl(views + QStringLiteral("log/LogPageView.qml")));

    // For these four the kind's text is also the file name: a kind "X" opens dialogs/XView.qml, so
    // changing the text means renaming the file.
    for (const QString& kind : {DialogKind::Welcome, DialogKind::ForceOffline, DialogKind::Maintenance, DialogKind::NewVersion})
        Dialogs::registerDialog(kind, QUrl(views + QStringLiteral("dialogs/") + kind + QStringLiteral("View.qml")));
    // From here on the kind's text plays no part in the path; three of these views lie outside
    // dialogs/.
    Dialogs::registerDialog(DialogKind::Prompt, QUrl(views + QStringLiteral("dialogs/PromptDialogView.qml")));
    Dialogs::registerDialog(DialogKind::HelpTip, QUrl(views + QStringLiteral("help/HelpTipDialogView.qml")));
    Dialogs::registerDialog(ConsentDialog::kKind, QUrl(views + QStringLiteral("consent/ConsentDialogView.qml")));
    Dialogs::registerDialog(RegionModal::kKind, QUrl(views + QStringLiteral("region/RegionModalView.qml")));
}

} // namespace ScreenTable
