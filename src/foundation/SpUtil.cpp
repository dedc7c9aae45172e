/*
 * Puts a lazily loaded store behind static calls, with handle() holding the one shared object.
 * Writes and the coroutine calls load it first through ensureLoaded(), while plain reads and
 * clear() never do: before the first load, such reads answer with the default. A map is kept as
 * JSON text under its key and parsed again on reading.
 */
#include "SpUtil.h"

#include "JsonText.h"
#include "Logger.h"
#include "PreferenceStore.h"

#include <QDir>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace {
std::unique_ptr<PreferenceStore>& handle() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

QString defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences.json"));
}
} // namespace

QCoro::Task<SpUtil*> SpUtil::getInstance() {
    static SpUtil instance;
    ensureLoaded();
    co_return &instance;
}

// Loading happens in one uninterrupted step on the interface thread, so callers that overlap
// can never load twice.
void SpUtil::ensureLoaded() {
    if (handle()) return;
    auto store = std::make_unique<PreferenceStore>(defaultPath());
    store->load();
    // Published only after load() returns: if that throws, the handle stays null and the next call
    // tries again.
    handle() = std::move(store);
}

PreferenceStore* SpUtil::store() { return handle().get(); }
bool SpUtil::isLoaded() { return handle() != nullptr; }
QString SpUtil::storePath() { return handle() ? handle()->path() : defaultPath(); }

bool SpUtil::setDataNow(const QString& key, const QVariant& value) {
    ensureLoaded();
    PreferenceStore* s = store();
    // The run-time type alone picks the setter, with no conversion between kinds: the text "1"
    // stays text, while an int 1 is stored as a 64-bit integer. An invalid QVariant matches no
    // case and is refused.
    switch (value.typeId()) {
    case QMetaType::QString: return s->setString(key, value.toString());
    case QMetaType::Bool: return s->setBool(key, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long: return s->setInt(key, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return s->setDouble(key, value.toDouble());
    case QMetaType::QStringList: return s->setStringList(key, value.toStringList());
    default:
        Log::warning(QStringLiteral("preferences: value of type %1 for %2 not stored")
                         .arg(QString::fromLatin1(value.typeName()), key));
        return false;
    }
}

// Both parameters are taken by value because the coroutine frame may outlive the caller's
// originals. Values other than text finish without suspending.
QCoro::Task<bool> SpUtil::setData(QString key, QVariant value) {
    if (value.typeId() != QMetaType::QString) co_return setDataNow(key, value);
    ensureLoaded();
    // A long text (a cached configuration) is encoded and written away from the interface thread.
    co_return co_await store()->setStringLater(key, value.toString());
}

QVariant SpUtil::getDynamic(const QString& key, const QVariant& defValue) {
    if (!store()) return defValue;
    const QVariant value = store()->get(key);
    return value.isValid() ? value : defValue;
}

template <>
QString SpUtil::getData<QString>(const QString& key, const QString& defValue) {
    return store() ? store()->getString(key).value_or(defValue) : defValue;
}
template <>
bool SpUtil::getData<bool>(const QString& key, const bool& defValue) {
    return store() ? store()->getBool(key).value_or(defValue) : defValue;
}
template <>
qint64 SpUtil::getData<qint64>(const QString& key, const qint64& defValue) {
    return store() ? store()->getInt(key).value_or(defValue) : defValue;
}
template <>
int SpUtil::getData<int>(const QString& key, const int& defValue) {
    return static_cast<int>(getData<qint64>(key, defValue));
}
template <>
double SpUtil::getData<double>(const QString& key, const double& defValue) {
    return store() ? store()->getDouble(key).value_or(defValue) : defValue;
}
template <>
QStringList SpUtil::getData<QStringList>(const QString& key, const QStringList& defValue) {
    return store() ? store()->getStringList(key).value_or(defValue) : defValue;
}

QCoro::Task<bool> SpUtil::setMapData(QString key, Json map) {
    ensureLoaded();
    // Compact output; bytes that are not valid UTF-8 are replaced instead of making dump() throw.
    co_return store()->setString(key, toQString(map.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

QCoro::Task<Json> SpUtil::getMap(QString key, Json defValue) {
    ensureLoaded();
    // Absent and empty text both become the empty string here and give defValue. A stored {} is
    // not empty text, so it yields an empty object even when defValue has members; a stored [1]
    // parses but throws below.
    const QString text = store()->getString(key).value_or(QString());
    if (text.isEmpty()) co_return defValue;
    Json map = JsonText::parse(text.toStdString()); // throws on text that is not JSON
    if (!map.is_object()) throw std::runtime_error("stored value is not a JSON object: " + key.toStdString());
    co_return map;
}

QCoro::Task<bool> SpUtil::remove(QString key) {
    ensureLoaded();
    co_return store()->remove(key);
}

namespace {
std::vector<std::function<void()>>& clearHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

bool SpUtil::clear(const QStringList& keep) {
    // Without a store the result is true. The hooks run in that case too, and after a failed
    // clear, in the order they were added. A hook must not call onClear(): growing the vector
    // would invalidate the loop's iterators.
    const bool cleared = !store() || store()->clear(keep);
    for (const auto& hook : clearHooks()) hook();
    return cleared;
}

void SpUtil::onClear(std::function<void()> hook) { clearHooks().push_back(std::move(hook)); }
