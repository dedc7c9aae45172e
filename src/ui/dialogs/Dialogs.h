#pragma once

#include "QmlSingleton.h"

#include <QObject>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

class QQmlEngine;
class QJSEngine;

// Modal dialogs as a service. Handlers open a dialog by kind; the QML root follows the signals
// and puts the dialog's view above every page. The view reports back through close() once its
// exit animation has played, so a test sees which dialogs are open without a window.
class Dialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList openKinds READ openKinds NOTIFY openKindsChanged)
public:
    static constexpr bool kCreatedOnFirstUse = true;
    explicit Dialogs(QObject* parent) : QObject(parent) {}
    static Dialogs* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<Dialogs>(); }

    // Where the view of a dialog kind lives; the table is entered before the root view loads.
    static void registerDialog(const QString& kind, const QUrl& url);
    Q_INVOKABLE QUrl dialogUrl(const QString& kind) const;

    // Opens a dialog and returns its id; it stays open until its view calls close().
    int open(const QString& kind, const QVariantMap& properties = {});
    Q_INVOKABLE void close(int id, int result = 0);
    // A choice made in a dialog that its opener closes itself (after work the choice starts,
    // for instance). Closing a dialog also answers it, so a waiting opener always hears back.
    // A dialog takes one choice: once answered it refuses further ones (a second press, a
    // double click) until its opener asks again with awaitAnswer().
    Q_INVOKABLE void answer(int id, int result);
    void awaitAnswer(int id);
    // Whether the dialog takes a choice now; its view shows the work under way otherwise.
    Q_INVOKABLE bool isAwaitingAnswer(int id) const;
    bool isOpen(int id) const;

    QStringList openKinds() const;
    QVariantMap propertiesOf(int id) const;
    int lastId() const { return m_nextId - 1; }

    // Hands a web page, a mail or a folder to the desktop's handler and waits for its answer:
    // empty when it was opened, else why not. Tests that only look at the addresses replace the
    // opener (its false is a refusal); others put a stand-in handler on the search path.
    static QCoro::Task<QString> openExternalUrl(QUrl url);
    // The same for callers that only log a refusal (`what` names the action); true when opened.
    static QCoro::Task<bool> openExternalUrlOrLog(QUrl url, QString what);
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);

Q_SIGNALS:
    void openRequested(int id, const QString& kind, const QVariantMap& properties);
    void closed(int id, const QString& kind, int result);
    void answered(int id, int result);
    void awaitingAnswerChanged(int id);
    void openKindsChanged();

private:
    struct Entry {
        int id;
        QString kind;
        QVariantMap properties;
        bool awaitingAnswer = true;
    };
    Entry* find(int id);
    QList<Entry> m_open;
    int m_nextId = 1;
};
