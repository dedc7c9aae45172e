#include "LogPage.h"

#include "CoreService.h"
#include "GlobalService.h"
#include "Logger.h"
#include "ServiceRegistry.h"
#include "Timing.h"

#include <QClipboard>
#include <QGuiApplication>

const QString LogPage::kPageName = QStringLiteral("LogPage");

LogPage::LogPage(QObject* parent) : QObject(parent) {
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, this, &LogPage::noticeShownChanged);
}

void LogPage::_startListening() {
    CoreService* core = ServiceRegistry::has<GlobalService>() ? ServiceRegistry::find<GlobalService>()->coreService() : nullptr;
    if (!core) {
        Log::info(QStringLiteral("log viewer: no core supervisor to listen to"));
        return;
    }
    // The connection ends with this page, so nothing arrives once it is closed.
    if (!connect(core, &CoreService::logLines, this, &LogPage::append))
        Log::error(QStringLiteral("Error listening to logs: the supervisor refused the connection"));
}

void LogPage::append(const QStringList& batch) {
    if (batch.isEmpty()) return;
    // Only the newest kMaxLines of this batch can stay, and as many old ones as leave room.
    const QStringList incoming = batch.mid(qMax<qsizetype>(0, batch.size() - kMaxLines));
    const int drop = qMax(0, count() + int(incoming.size()) - kMaxLines);
    if (drop > 0) m_lines.removeRows(0, drop);
    const int first = count();
    m_lines.insertRows(first, int(incoming.size()));
    for (int i = 0; i < incoming.size(); ++i) m_lines.setData(m_lines.index(first + i), incoming[i]);
    Q_EMIT countChanged();
    if (m_autoScroll) Q_EMIT scrollToBottomRequested();
}

void LogPage::handlerAutoScroll() {
    m_autoScroll = !m_autoScroll;
    Q_EMIT autoScrollChanged();
}

void LogPage::handlerClear() {
    if (count() == 0) return;
    m_lines.setStringList({});
    Q_EMIT countChanged();
}

void LogPage::handlerCopy() {
    if (count() == 0) return;
    QGuiApplication::clipboard()->setText(lines().join(QLatin1Char('\n')));
    m_noticeTimer.start(Timing::scaled(Timing::kLogsCopiedNotice));
    Q_EMIT noticeShownChanged();
}
