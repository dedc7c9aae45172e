/*
 * Keeps the list of open dialogs and turns each change to it into signals for the view and for
 * waiting openers. open() adds an entry, answer() and awaitAnswer() switch whether it takes a
 * choice, and close() removes it. The table of views and the URL opener are static and shared by
 * the whole process, while the open entries belong to the service object.
 */
#include "Dialogs.h"

#include "Logger.h"
#include "Platform.h"

#include <QHash>

#include <algorithm>

namespace {
QHash<QString, QUrl>& dialogTable() {
    static QHash<QString, QUrl> table;
    return table;
}

std::function<bool(const QUrl&)>& urlOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
} // namespace

void Dialogs::registerDialog(const QString& kind, const QUrl& url) { dialogTable().insert(kind, url); }

QUrl Dialogs::dialogUrl(const QString& kind) const {
    // An unregistered kind yields an empty URL, which is logged and still returned to the caller.
    const QUrl url = dialogTable().value(kind);
    if (url.isEmpty()) Log::error(QStringLiteral("dialog: no view for ") + kind);
    return url;
}

int Dialogs::open(const QString& kind, const QVariantMap& properties) {
    // Ids start at 1 and are not reused, so a late close() or answer() for an old dialog cannot
    // hit a newer one.
    const int id = m_nextId++;
    Log::debug(QStringLiteral("dialog: open %1 #%2").arg(kind).arg(id));
    // Listed before the signals go out, so a slot can already look the id up.
    m_open.append({id, kind, properties});
    Q_EMIT openKindsChanged();
    Q_EMIT openRequested(id, kind, properties);
    return id;
}

void Dialogs::close(int id, int result) {
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        if (m_open[i].id != id) continue;
        // The entry leaves the list before any signal, so a slot that calls close() again with
        // this id finds nothing and the result is reported once. The kind is kept because closed()
        // still needs it.
        const QString kind = m_open.takeAt(i).kind;
        Log::debug(QStringLiteral("dialog: closed %1 #%2 -> %3").arg(kind).arg(id).arg(result));
        Q_EMIT answered(id, result);
        Q_EMIT openKindsChanged();
        Q_EMIT closed(id, kind, result);
        return;
    }
}

// The pointer refers into m_open and holds only until that list changes.
Dialogs::Entry* Dialogs::find(int id) {
    auto it = std::find_if(m_open.begin(), m_open.end(), [id](const Entry& e) { return e.id == id; });
    return it == m_open.end() ? nullptr : &*it;
}

void Dialogs::answer(int id, int result) {
    Entry* entry = find(id);
    if (!entry || !entry->awaitingAnswer) return;
    // Cleared before the signals: an opener that calls awaitAnswer() while handling them sets the
    // flag again, and clearing it afterwards would undo that.
    entry->awaitingAnswer = false;
    Log::debug(QStringLiteral("dialog: #%1 answered %2").arg(id).arg(result));
    Q_EMIT awaitingAnswerChanged(id);
    Q_EMIT answered(id, result);
}

void Dialogs::awaitAnswer(int id) {
    Entry* entry = find(id);
    if (!entry || entry->awaitingAnswer) return;
    entry->awaitingAnswer = true;
    Q_EMIT awaitingAnswerChanged(id);
}

bool Dialogs::isAwaitingAnswer(int id) const {
    return std::any_of(m_open.begin(), m_open.end(), [id](const Entry& e) { return e.id == id && e.awaitingAnswer; });
}

bool Dialogs::isOpen(int id) const {
    return std::any_of(m_open.begin(), m_open.end(), [id](const Entry& e) { return e.id == id; });
}

QStringList Dialogs::openKinds() const {
    QStringList kinds;
    for (const Entry& e : m_open) kinds << e.kind;
    return kinds;
}

QVariantMap Dialogs::propertiesOf(int id) const {
    for (const Entry& e : m_open)
        if (e.id == id) return e.properties;
    return {};
}

QCoro::Task<QString> Dialogs::openExternalUrl(QUrl url) {
    // A replaced opener takes precedence over the platform. Its true becomes the empty string,
    // which means opened, and its false becomes a reason text.
    if (urlOpener()) co_return urlOpener()(url) ? QString() : QStringLiteral("refused by the opener");
    co_return co_await Platform::openExternally(url);
}

QCoro::Task<bool> Dialogs::openExternalUrlOrLog(QUrl url, QString what) {
    const QString failure = co_await openExternalUrl(url);
    if (!failure.isEmpty()) Log::warning(QStringLiteral("%1: %2 was not opened: %3").arg(what, url.toString(), failure));
    co_return failure.isEmpty();
}

void Dialogs::setUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener() = std::move(opener); }
