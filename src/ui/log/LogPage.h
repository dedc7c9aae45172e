#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <deque>

// The entries as the list shows them: each cut to its first kShownChars characters, with the
// number of characters left out, so that one huge line costs no more to lay out than a page.
class LogLinesModel : public QAbstractListModel {
public:
    static constexpr qsizetype kShownChars = 4096;

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    // Appends `batch`, then drops the oldest entries beyond `maxEntries` or `maxChars` (the
    // newest entry always stays).
    void append(const QStringList& batch, int maxEntries, qsizetype maxChars);
    void clear();
    QStringList entries() const { return {m_entries.begin(), m_entries.end()}; }
    static QString shown(const QString& entry);

private:
    std::deque<QString> m_entries;
    qsizetype m_chars = 0;
};

// The core's live output while the page is open: only what arrives after it opened, the newest
// kMaxLines entries, following the end unless the user turned that off.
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
    // A core that writes long lines without end would otherwise fill the memory a thousand
    // times over; past this many characters the oldest entries go early.
    static constexpr qsizetype kMaxChars = 8 << 20;
    static constexpr int kCopiedNotice = 3'000; // ms the "copied" notice shows

    explicit LogPage(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { startListening(); }

    // Subscribes to the supervisor's output; without a supervisor the page stays empty.
    void startListening();
    void append(const QStringList& batch);

    Q_INVOKABLE void handlerAutoScroll();
    Q_INVOKABLE void handlerClear();
    // The lines joined by line feeds on the clipboard, and the notice; nothing on an empty list.
    Q_INVOKABLE void handlerCopy();

    QAbstractItemModel* linesModel() { return &m_lines; }
    // The entries whole, as "Copy Logs" copies them.
    QStringList lines() const { return m_lines.entries(); }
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
    LogLinesModel m_lines;
    bool m_autoScroll = true;
    QTimer m_noticeTimer;
};
