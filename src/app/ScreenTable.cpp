/*
 * Ties each page name and dialog kind to the QML file that draws it. Rows from the two tables are
 * turned into resource URLs and entered into the navigator and the dialog service; the window does
 * this just before it loads the root view.
 */
#include "ScreenTable.h"

#include "AboutPage.h"
#include "AgreementPage.h"
#include "BindPage.h"
#include "ChangeProxyPage.h"
#include "ConsentDialog.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "FunctionSettingPage.h"
#include "HelperPage.h"
#include "LogPage.h"
#include "LoginPage.h"
#include "Navigator.h"
#include "NotificationDialogs.h"
#include "Prompt.h"
#include "RegionModal.h"

namespace ScreenTable {

QUrl Row::url() const {
    // Without an explicit view the file name is built from the row's name: name "Foo" in folder
    // "log" becomes qrc:/Quillnet/ui/log/FooView.qml. An explicit view is used unchanged, so it
    // must carry its extension.
    const QString file = view.isEmpty() ? name + QStringLiteral("View.qml") : view;
    return QUrl(QStringLiteral("qrc:/Quillnet/ui/%1/%2").arg(folder, file));
}

const QList<Row>& pages() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<Row> rows{
        {ChangeProxyPage::kPageName, QStringLiteral("change_proxy")},
        {LoginPage::kPageName, QStringLiteral("login")},
        {BindPage::kPageName, QStringLiteral("login")},
        {DevicePage::kPageName, QStringLiteral("devices")},
        {AgreementPage::kPageName, QStringLiteral("agreement")},
        {AboutPage::kPageName, QStringLiteral("about")},
        {HelperPage::kPageName, QStringLiteral("help")},
        {FunctionSettingPage::kPageName, QStringLiteral("settings")},
        {LogPage::kPageName, QStringLiteral("log")},
    };
    return rows;
}

const QList<Row>& dialogs() {
    // No row here names a view, so renaming a kind also changes the file it resolves to.
    static const QList<Row> rows{
        {DialogKind::Welcome, QStringLiteral("dialogs")},
        {DialogKind::ForceOffline, QStringLiteral("dialogs")},
        {DialogKind::Maintenance, QStringLiteral("dialogs")},
        {DialogKind::NewVersion, QStringLiteral("dialogs")},
        {DialogKind::Prompt, QStringLiteral("dialogs")},
        {DialogKind::HelpTip, QStringLiteral("help")},
        {ConsentDialog::kKind, QStringLiteral("consent")},
        {RegionModal::kKind, QStringLiteral("region")},
    };
    return rows;
}

void registerAll() {
    for (const Row& row : pages()) Navigator::registerPage(row.name, row.url());
    for (const Row& row : dialogs()) Dialogs::registerDialog(row.name, row.url());
}

} // namespace ScreenTable
