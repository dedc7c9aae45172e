/*
 * Keeps the stack of page names and announces its changes by signals, while a table shared by the
 * whole process maps names to view URLs.
 */
#include "Navigator.h"

#include "Logger.h"

namespace {
QHash<QString, QUrl>& pageTable() {
    static QHash<QString, QUrl> table;
    return table;
}
} // namespace

void Navigator::registerPage(const QString& page, const QUrl& url) { pageTable().insert(page, url); }

QUrl Navigator::pageUrl(const QString& page) const {
    const QUrl url = pageTable().value(page);
    if (url.isEmpty()) Log::error(QStringLiteral("navigate: no view for page ") + page);
    return url;
}

void Navigator::push(const QString& page, const QVariantMap& properties) {
    Log::debug(QStringLiteral("navigate: push ") + page);
    m_pages << page;
    Q_EMIT pagesChanged();
    Q_EMIT pushRequested(page, properties);
}

// popRequested goes out while the name is still listed, pageClosed once it is gone. An empty stack
// emits nothing.
void Navigator::pop() {
    if (m_pages.isEmpty()) return;
    Q_EMIT popRequested();
    const QString page = m_pages.takeLast();
    Q_EMIT pagesChanged();
    Q_EMIT pageClosed(page);
}

void Navigator::closePage(const QString& page) {
    if (!m_pages.isEmpty() && m_pages.constLast() == page) pop();
}
