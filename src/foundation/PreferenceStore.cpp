#include "PreferenceStore.h"

#include "JsonText.h"
#include "Logger.h"
#include "OffThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

// The member that names a long text's own file. No stored value is an object, so it cannot be
// mistaken for one.
constexpr const char* kOwnFile = "file";

bool isLong(const Json& value) { return value.is_string() && qsizetype(value.get_ref<const std::string&>().size()) >= PreferenceStore::kOwnFileBytes; }

// A file of the store's own: a plain name in its own folder, nothing a document could use to
// point elsewhere.
bool isOwnFileName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

// Writes a long text to a new file in `dir` (atomically: nothing names it until it is whole).
// Runs on any thread. Returns the file's name, or raises.
QString writeOwnFile(const QString& dir, const std::string& text) {
    QDir().mkpath(dir);
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".txt");
    QSaveFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        const QString problem = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(file.fileName(), problem).toStdString());
    }
    if (!file.commit()) throw std::runtime_error(QStringLiteral("cannot commit %1: %2").arg(file.fileName(), file.errorString()).toStdString());
    return name;
}

// What a member of the document may hold: a value of one of the store's types, or the name of a
// long text's own file. Anything else was not written by the store.
bool isStoredValue(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return true;
    case Json::value_t::array:
        return std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_string(); });
    case Json::value_t::object: {
        const auto file = value.find(kOwnFile);
        return value.size() == 1 && file != value.end() && file->is_string();
    }
    default: return false;
    }
}

// A text as it is stored, and the own file it was written to when it is long.
struct OwnText {
    Json value;
    QString file;
};

} // namespace

PreferenceStore::PreferenceStore(QString path) : m_path(std::move(path)) {}

PreferenceStore::~PreferenceStore() = default;

QString PreferenceStore::valuesDir() const { return m_path + QStringLiteral(".values"); }

void PreferenceStore::removeOwnFile(const QString& file) const {
    if (!file.isEmpty()) QFile::remove(QDir(valuesDir()).filePath(file));
}

void PreferenceStore::load() {
    m_doc = Json::object();
    m_ownFiles.clear();
    m_blocked = false;
    QFile file(m_path);
    QString problem;
    if (file.exists()) {
        QByteArray bytes;
        if (!file.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        } else {
            bytes = file.readAll();
            if (file.error() != QFileDevice::NoError) problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
            file.close();
        }
        if (problem.isEmpty()) {
            Json doc = JsonText::parseOrDiscard(std::string_view(bytes.constData(), size_t(bytes.size())));
            if (doc.is_discarded() || !doc.is_object()) problem = QStringLiteral("did not parse, or nests too deep");
            for (auto it = doc.begin(); problem.isEmpty() && it != doc.end(); ++it) {
                if (!isStoredValue(*it)) problem = QStringLiteral("holds %1 of a type the store does not write").arg(toQString(it.key()));
            }
            if (problem.isEmpty()) m_doc = std::move(doc);
        }
    }
    if (problem.isEmpty()) {
        // Long texts come back from their own files; a file that is gone loses only its key.
        for (auto it = m_doc.begin(); it != m_doc.end();) {
            if (!it->is_object()) {
                ++it;
                continue;
            }
            const QString name = toQString(it->value(kOwnFile, std::string()));
            QFile own(QDir(valuesDir()).filePath(name));
            if (isOwnFileName(name) && own.open(QIODevice::ReadOnly)) {
                const QByteArray text = own.readAll();
                m_ownFiles[it.key()] = name;
                *it = std::string(text.constData(), size_t(text.size()));
                ++it;
            } else {
                Log::warning(QStringLiteral("preferences: the text of %1 is missing (%2); it reads as absent")
                                 .arg(toQString(it.key()), name));
                it = m_doc.erase(it);
            }
        }
        // Files nobody names were left by a write that was cut short.
        std::set<QString> named;
        for (const auto& [key, name] : m_ownFiles) named.insert(name);
        const QStringList present = QDir(valuesDir()).entryList(QDir::Files);
        for (const QString& name : present) {
            if (!named.count(name)) QFile::remove(QDir(valuesDir()).filePath(name));
        }
        moveLongTextsOut();
        return;
    }
    // Whatever it holds stays on disk under another name (and so do the files it names); the
    // next write would replace it.
    const QString aside =
        m_path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::rename(m_path, aside)) {
        Log::warning(QStringLiteral("preferences: %1 %2; kept as %3, starting empty").arg(m_path, problem, aside));
        return;
    }
    m_blocked = true;
    Log::error(QStringLiteral("preferences: %1 %2 and cannot be moved aside; nothing is written to it this run")
                   .arg(m_path, problem));
}

void PreferenceStore::moveLongTextsOut() {
    // A long text held in the document itself (written by hand, or by an older build) would be
    // rewritten with every later write of any key. It moves to its own file once, here.
    bool moved = false;
    for (auto it = m_doc.begin(); it != m_doc.end(); ++it) {
        if (!isLong(*it) || m_ownFiles.count(it.key())) continue;
        try {
            m_ownFiles[it.key()] = writeOwnFile(valuesDir(), it->get_ref<const std::string&>());
            moved = true;
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("preferences: the long text of %1 stays in the document: %2")
                             .arg(toQString(it.key()), Log::describe(e)));
        }
    }
    // Should the document not be written now, the next write that reaches the disk names the
    // new files; until then the old document still holds the texts, and a load that finds them
    // there removes the files nobody names.
    if (moved && persist()) Log::info(QStringLiteral("preferences: long texts of %1 moved to files of their own").arg(m_path));
}

bool PreferenceStore::set(const QString& key, Json value) {
    const std::string name = toStd(key);
    QString file;
    if (isLong(value)) {
        if (m_blocked) return false;
        try {
            file = writeOwnFile(valuesDir(), value.get_ref<const std::string&>());
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("preferences: ") + Log::describe(e));
            return false;
        }
    }
    return commit(name, std::move(value), file, ++m_tickets);
}

QCoro::Task<bool> PreferenceStore::setStringLater(QString key, QString value) {
    if (value.size() * 3 < kOwnFileBytes || m_blocked) co_return setString(key, value); // short in any encoding: at once
    const std::string name = toStd(key);
    const quint64 ticket = ++m_tickets;
    const std::weak_ptr<int> alive = m_alive;
    // Encoding and writing megabytes is the slow part; the document naming the file is short.
    QFuture<OwnText> written = Async::runOffThread([dir = valuesDir(), value = std::move(value)] {
        OwnText result{value.toStdString(), QString()};
        if (isLong(result.value)) result.file = writeOwnFile(dir, result.value.get_ref<const std::string&>());
        return result;
    });
    OwnText done;
    QString failure;
    try {
        done = co_await written;
    } catch (const std::exception& e) {
        failure = Log::describe(e);
    }
    bool stored = false;
    if (!failure.isEmpty()) {
        Log::warning(QStringLiteral("preferences: ") + failure);
    } else if (alive.expired()) {
        // The store is gone; its next load removes the file nobody names.
    } else if (replacedSince(name, ticket)) {
        removeOwnFile(done.file);
        stored = true; // a later write of the key, or a clear, replaced it on disk already
    } else {
        stored = commit(name, std::move(done.value), done.file, ticket);
    }
    co_return stored;
}

bool PreferenceStore::replacedSince(const std::string& name, quint64 ticket) const {
    const auto last = m_written.find(name);
    const bool cleared = m_cleared > ticket && !m_keptAtClear.contains(name);
    return cleared || (last != m_written.end() && last->second > ticket);
}

bool PreferenceStore::commit(const std::string& name, Json value, const QString& file, quint64 ticket) {
    // Memory follows what reached the disk: a write that fails leaves the old value readable.
    std::optional<Json> before;
    if (auto it = m_doc.find(name); it != m_doc.end()) before = std::move(*it);
    const auto ownBefore = m_ownFiles.find(name);
    const QString fileBefore = ownBefore == m_ownFiles.end() ? QString() : ownBefore->second;
    m_doc[name] = std::move(value);
    if (file.isEmpty()) m_ownFiles.erase(name);
    else m_ownFiles[name] = file;
    if (persist()) {
        m_written[name] = std::max(m_written[name], ticket);
        if (fileBefore != file) removeOwnFile(fileBefore);
        return true;
    }
    if (before) m_doc[name] = std::move(*before);
    else m_doc.erase(name);
    if (fileBefore.isEmpty()) m_ownFiles.erase(name);
    else m_ownFiles[name] = fileBefore;
    removeOwnFile(file);
    return false;
}

bool PreferenceStore::setString(const QString& key, const QString& value) { return set(key, toStd(value)); }
bool PreferenceStore::setBool(const QString& key, bool value) { return set(key, value); }
bool PreferenceStore::setInt(const QString& key, qint64 value) { return set(key, static_cast<int64_t>(value)); }
bool PreferenceStore::setDouble(const QString& key, double value) { return set(key, value); }

bool PreferenceStore::setStringList(const QString& key, const QStringList& value) {
    Json list = Json::array();
    for (const QString& item : value) list.push_back(toStd(item));
    return set(key, std::move(list));
}

namespace {
const Json* member(const Json& doc, const QString& key) {
    auto it = doc.find(toStd(key));
    return it == doc.end() ? nullptr : &*it;
}
} // namespace

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    const Json* v = member(m_doc, key);
    if (!v || !v->is_string()) return std::nullopt;
    return toQString(v->get<std::string>());
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    const Json* v = member(m_doc, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
    const Json* v = member(m_doc, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<int64_t>();
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const {
    const Json* v = member(m_doc, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
    const Json* v = member(m_doc, key);
    if (!v || !v->is_array()) return std::nullopt;
    QStringList list;
    for (const Json& item : *v) {
        if (!item.is_string()) return std::nullopt;
        list << toQString(item.get<std::string>());
    }
    return list;
}

QVariant PreferenceStore::get(const QString& key) const {
    const Json* v = member(m_doc, key);
    if (!v) return {};
    if (v->is_string()) return toQString(v->get<std::string>());
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number_integer()) return QVariant::fromValue<qint64>(v->get<int64_t>());
    if (v->is_number()) return v->get<double>();
    if (auto list = getStringList(key)) return *list;
    return {};
}

bool PreferenceStore::contains(const QString& key) const { return member(m_doc, key) != nullptr; }

bool PreferenceStore::remove(const QString& key) {
    const std::string name = toStd(key);
    auto it = m_doc.find(name);
    if (it == m_doc.end()) return true;
    Json before = std::move(*it);
    m_doc.erase(it);
    const auto own = m_ownFiles.find(name);
    const QString file = own == m_ownFiles.end() ? QString() : own->second;
    m_ownFiles.erase(name);
    if (persist()) {
        m_written[name] = ++m_tickets;
        removeOwnFile(file);
        return true;
    }
    m_doc[name] = std::move(before);
    if (!file.isEmpty()) m_ownFiles[name] = file;
    return false;
}

bool PreferenceStore::clear(const QStringList& keep) {
    Json before = std::exchange(m_doc, Json::object());
    auto ownBefore = std::exchange(m_ownFiles, {});
    std::set<std::string> kept;
    for (const QString& key : keep) {
        const std::string name = toStd(key);
        if (auto it = before.find(name); it != before.end()) m_doc[name] = *it;
        if (auto own = ownBefore.find(name); own != ownBefore.end()) m_ownFiles.insert(*own);
        kept.insert(name);
    }
    bool cleared = persist();
    // A full disk refuses even the empty document, yet lets the old file go; without either the
    // old session would come back at the next start (the kept values go with it).
    if (!cleared && !m_blocked && QFile::remove(m_path)) {
        Log::warning(QStringLiteral("preferences: %1 could not be rewritten, so it was removed").arg(m_path));
        m_doc = Json::object();
        m_ownFiles.clear();
        kept.clear();
        cleared = true;
    }
    if (cleared) {
        m_cleared = ++m_tickets;
        m_keptAtClear = std::move(kept);
        for (const auto& [key, file] : ownBefore)
            if (!m_ownFiles.contains(key)) removeOwnFile(file);
        return true;
    }
    m_doc = std::move(before);
    m_ownFiles = std::move(ownBefore);
    Log::error(QStringLiteral("preferences: %1 could not be cleared; it keeps what it held").arg(m_path));
    return false;
}

bool PreferenceStore::persist() {
    if (m_blocked) return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::warning(QStringLiteral("preferences: cannot write %1: %2").arg(m_path, file.errorString()));
        return false;
    }
    Json doc = Json::object();
    for (auto it = m_doc.begin(); it != m_doc.end(); ++it) {
        const auto own = m_ownFiles.find(it.key());
        if (own == m_ownFiles.end()) doc[it.key()] = *it;
        else doc[it.key()] = Json{{kOwnFile, toStd(own->second)}};
    }
    const std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Qt 6.4's commit() reports success after a flush that failed (a full disk), having put an
    // empty file in place of the old one: the write is checked through the flush first.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.flush()) {
        Log::warning(QStringLiteral("preferences: cannot write %1: %2").arg(m_path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        Log::warning(QStringLiteral("preferences: cannot commit %1: %2").arg(m_path, file.errorString()));
        return false;
    }
    return true;
}
