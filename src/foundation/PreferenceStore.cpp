#include "PreferenceStore.h"

#include "Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

PreferenceStore::PreferenceStore(QString path) : m_path(std::move(path)) {}

void PreferenceStore::load() {
    m_doc = Json::object();
    QFile file(m_path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warning(QStringLiteral("preferences: cannot read %1: %2").arg(m_path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!doc.is_discarded() && doc.is_object()) {
        m_doc = std::move(doc);
        return;
    }
    const QString aside =
        m_path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::rename(m_path, aside);
    Log::warning(QStringLiteral("preferences: %1 did not parse; kept as %2, starting empty").arg(m_path, aside));
}

bool PreferenceStore::set(const QString& key, Json value) {
    m_doc[toStd(key)] = std::move(value);
    return persist();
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
    if (m_doc.erase(toStd(key)) == 0) return true;
    return persist();
}

bool PreferenceStore::clear() {
    m_doc = Json::object();
    return persist();
}

bool PreferenceStore::persist() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::warning(QStringLiteral("preferences: cannot write %1: %2").arg(m_path, file.errorString()));
        return false;
    }
    const std::string text = m_doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        Log::warning(QStringLiteral("preferences: cannot commit %1: %2").arg(m_path, file.errorString()));
        return false;
    }
    return true;
}
