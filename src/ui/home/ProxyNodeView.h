#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The recorded node choice as the home page's node button shows it: an icon (the "automatic"
// picture or a region flag) and a caption, both derived from the stored show name
// "title,tag". Re-read whenever a page on top of the home page closes.
class ProxyNodeView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(bool showsLan READ showsLan NOTIFY changed)
    Q_PROPERTY(QString flagCode READ flagCode NOTIFY changed)
public:
    struct Display {
        QString title;
        QString tag;
        bool showsLan = false; // the "automatic over every region" picture
        QString flagCode;      // lower-case region code when a flag shows
        QString caption;
    };

    explicit ProxyNodeView(QObject* parent = nullptr);

    static Display describe(const QString& showName);
    static QString getTitle(const QString& title);

    Q_INVOKABLE void reload();

    QString caption() const { return m_display.caption; }
    bool showsLan() const { return m_display.showsLan; }
    QString flagCode() const { return m_display.flagCode; }

Q_SIGNALS:
    void changed();

private:
    Display m_display;
};
