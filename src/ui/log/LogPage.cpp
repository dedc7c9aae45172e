/*
 * Feeds the supervisor's log batches into a bounded list model and tells the view what changed.
 * Each batch passes from startListening() to append(), which trims and extends the model before
 * signalling the new count and, while following the end, a scroll. Copying and clearing act on the
 * same whole entries; only data() shortens them.
 */
#include "LogPage.h"

#include "CoreService.h"
#include "GlobalService.h"
#include "Logger.h"
#include "ServiceRegistry.h"
#include "Timing.h"

#include <QClipboard>
#include <QGuiApplication>

const QString LogPage::kPageName = QStringLiteral("LogPage");

QVariant LogLinesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    return shown(m_entries[size_t(index.row())]);
}

QString LogLinesModel::shown(const QString& entry) {
    if (entry.size() <= kShownChars) return entry;
    // An entry of 5000 characters shows its first 4096 and reports 904 left out, or 4095 and 905
    // when the cut would split a surrogate pair.
    qsizetype cut = kShownChars;
    if (entry.at(cut - 1).isHighSurrogate()) --cut; // never half a character
    return entry.left(cut) + QStringLiteral("…（省略 %1 个字符）").arg(entry.size() - cut);
}

void LogLinesModel::append(const QStringList& batch, int maxEntries, qsizetype maxChars) {
    if (batch.isEmpty()) return;
    // Only the newest of this batch that can stay are added, and as many old ones as leave room.
    qsizetype first = batch.size();
    qsizetype chars = 0;
    // Walks back from the newest entry; while chars is 0 the size limit is not applied, so an
    // oversized newest entry still gets in.
    while (first > 0 && batch.size() - first < maxEntries && (chars == 0 || chars + batch[first - 1].size() <= maxChars))
        chars += batch[--first].size();
    int drop = 0;
    qsizetype kept = m_chars;
    // With 1000 short entries held and 3 arriving at a limit of 1000, drop ends at 3: rows 0 to 2
    // go and the new ones become 997 to 999.
    while (drop < int(m_entries.size()) && (int(m_entries.size()) - drop + batch.size() - first > maxEntries || kept + chars > maxChars))
        kept -= m_entries[size_t(drop++)].size();
    if (drop > 0) {
        beginRemoveRows({}, 0, drop - 1);
        m_entries.erase(m_entries.begin(), m_entries.begin() + drop);
        m_chars = kept;
        endRemoveRows();
    }
    // Row numbers count from the size after the removal, so the removal has to be finished first.
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + batch.size() - first) - 1);
    m_entries.insert(m_entries.end(), batch.begin() + first, batch.end());
    m_chars += chars;
    endInsertRows();
}

void LogLinesModel::clear() {
    beginResetModel();
    m_entries.clear();
    m_chars = 0;
    endResetModel();
}

LogPage::LogPage(QObject* parent) : QObject(parent) {
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, this, &LogPage::noticeShownChanged);
}

void LogPage::startListening() {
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
    m_lines.append(batch, kMaxLines, kMaxChars);
    Q_EMIT countChanged();
    if (m_autoScroll) Q_EMIT scrollToBottomRequested();
}

void LogPage::handlerAutoScroll() {
    m_autoScroll = !m_autoScroll;
    Q_EMIT autoScrollChanged();
}

void LogPage::handlerClear() {
    if (count() == 0) return;
    m_lines.clear();
    Q_EMIT countChanged();
}

void LogPage::handlerCopy() {
    if (count() == 0) return;
    QGuiApplication::clipboard()->setText(lines().join(QLatin1Char('\n')));
    m_noticeTimer.start(Timing::scaled(kCopiedNotice));
    // Sent after the start, so noticeShown already reads true; copying again restarts the full
    // time.
    Q_EMIT noticeShownChanged();
}
