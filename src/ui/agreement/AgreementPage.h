#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A policy page (type 1 terms of service, 2 privacy policy). The client never shows the text
// itself: right after it is created the page opens the address in the web browser and closes
// again, so the user stays on the screen that opened it.
class AgreementPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString title READ title NOTIFY typeChanged)
public:
    static const QString kPageName; // "AgreementPage"

    explicit AgreementPage(QObject* parent = nullptr);

    int type() const { return m_type; }
    void setType(int type);
    QString title() const;

    void classBegin() override {}
    // Once the push that created the page has ended (its type is set by then).
    void componentComplete() override;
    // Starts the browser (not waited for) and closes the page.
    void open();

Q_SIGNALS:
    void typeChanged();

private:
    int m_type = 1;
};
