#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;

// The core's live output while the page is open: only what arrives after it opened, the newest
// kMaxLines chunks, following the end unless the user turned that off.
class LogPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QAbstractItemModel* lines READ linesModel CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool autoScroll READ autoScroll NOTIFY autoScrollChanged)
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY noticeShownChanged)
public:
    static const QString kPageName; // "LogPage"
    static constexpr int kMaxLines = 1000;

    explicit LogPage(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { _startListening(); }

    // Subscribes to the supervisor's output; without a supervisor the page stays empty.
    void _startListening();
    void append(const QStringList& batch);

    Q_INVOKABLE void handlerAutoScroll();
    Q_INVOKABLE void handlerClear();
    // The lines joined by line feeds on the clipboard, and the notice; nothing on an empty list.
    Q_INVOKABLE void handlerCopy();

    QAbstractItemModel* linesModel() { return &m_lines; }
    QStringList lines() const { return m_lines.stringList(); }
    int count() const { return m_lines.rowCount(); }
    bool autoScroll() const { return m_autoScroll; }
    bool noticeShown() const { return m_noticeTimer.isActive(); }

Q_SIGNALS:
    void countChanged();
    void autoScrollChanged();
    void noticeShownChanged();
    // After a batch while following the end: the view moves to the end once it has laid out.
    void scrollToBottomRequested();

private:
    QStringListModel m_lines;
    bool m_autoScroll = true;
    QTimer m_noticeTimer;
};
