#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Every page and dialog of the client, one row each: the name it is opened by and the folder
// (under ui/) of its view. The main window enters the rows before it loads the root view; the
// screen lifetime test and the screenshot tool build their lists from the same rows, so no
// screen escapes either.
namespace ScreenTable {

struct Row {
    QString name;    // the page's name, or the dialog's kind
    QString folder;  // under ui/
    QString view{};  // the view's file in the folder; empty for <name>View.qml
    QUrl url() const;
};

const QList<Row>& pages();
const QList<Row>& dialogs();

// Enters every row with the navigator and the dialog service.
void registerAll();

} // namespace ScreenTable
