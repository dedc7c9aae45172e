#include "PreferenceStore.h"

#include "Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

PreferenceStore::PreferenceStore(QString path) : m_path(std::move(path)) {}

void PreferenceStore::load() {
    m_doc = Json::object();
    m_blocked = false;
    QFile file(m_path);
    if (!file.exists()) return;
    QByteArray bytes;
    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        file.close();
    }
    if (problem.isEmpty()) {
        Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (!doc.is_discarded() && doc.is_object()) {
            m_doc = std::move(doc);
            return;
        }
        problem = QStringLiteral("did not parse");
    }
    // Whatever it holds stays on disk under another name; the next write would replace it.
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

bool PreferenceStore::set(const QString& key, Json value) {
    // Memory follows what reached the disk: a write that fails leaves the old value readable.
    const std::string name = toStd(key);
    std::optional<Json> before;
    if (auto it = m_doc.find(name); it != m_doc.end()) before = *it;
    m_doc[name] = std::move(value);
    if (persist()) return true;
    if (before) m_doc[name] = std::move(*before);
    else m_doc.erase(name);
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
    if (persist()) return true;
    m_doc[name] = std::move(before);
    return false;
}

bool PreferenceStore::clear() {
    Json before = std::exchange(m_doc, Json::object());
    if (persist()) return true;
    // A full disk refuses even the empty document, yet lets the old file go; without either the
    // old session would come back at the next start.
    if (!m_blocked && QFile::remove(m_path)) {
        Log::warning(QStringLiteral("preferences: %1 could not be rewritten, so it was removed").arg(m_path));
        return true;
    }
    m_doc = std::move(before);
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
    const std::string text = m_doc.dump(-1, ' ', false, Json::error_handler_t::replace);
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
