#pragma once

#include "QmlSingleton.h"

#include <QObject>
#include <QHash>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Page navigation. Handlers push pages by name; the QML root's stack follows the signals, so a
// test can assert a push without a window.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList pages READ pages NOTIFY pagesChanged)
public:
    static constexpr bool kCreatedOnFirstUse = true;
    explicit Navigator(QObject* parent) : QObject(parent) {}
    static Navigator* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<Navigator>(); }

    Q_INVOKABLE void push(const QString& page, const QVariantMap& properties = {});
    Q_INVOKABLE void pop();
    // Pops `page` when it is the one on top; work that ends after its page was closed (or
    // covered) leaves the stack alone.
    void closePage(const QString& page);

    // Where the view of a named page lives; the table is entered before the root view loads.
    static void registerPage(const QString& page, const QUrl& url);
    Q_INVOKABLE QUrl pageUrl(const QString& page) const;

    QStringList pages() const { return m_pages; }

Q_SIGNALS:
    void pushRequested(const QString& page, const QVariantMap& properties);
    void popRequested();
    void pagesChanged();
    // A page on top of the home page was closed; the name is the page that closed.
    void pageClosed(const QString& page);

private:
    QStringList m_pages;
};
