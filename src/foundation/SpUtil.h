#pragma once

#include "Json.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <functional>

class PreferenceStore;

// The client's process-wide wrapper around the preference store: loaded once, typed reads with
// defaults, and writes that pick the typed setter from the value's run-time type.
class SpUtil {
public:
    // Loads the store on the first call; later and concurrent calls get the same instance.
    static QCoro::Task<SpUtil*> getInstance();

    // text, boolean, integer, real and list of texts are stored; anything else (a map, say)
    // is refused with false and nothing is written.
    static QCoro::Task<bool> setData(QString key, QVariant value);

    template <class T>
    static T getData(const QString& key, const T& defValue = T{});

    static QVariant getDynamic(const QString& key, const QVariant& defValue = {});

    static QCoro::Task<bool> setMapData(QString key, Json map);
    // Absent or empty text yields defValue; text that is not a JSON object throws.
    static QCoro::Task<Json> getMap(QString key, Json defValue = Json::object());

    static QCoro::Task<bool> remove(QString key);
    // Every key but those in `keep`; a no-op before the store is loaded. False when the old
    // content is still on disk, where the next start would read it again.
    static bool clear(const QStringList& keep = {});
    // Runs `hook` after every clear(): for state kept outside the store that must go with it.
    static void onClear(std::function<void()> hook);

    static bool isLoaded();
    static QString storePath();

    // Synchronous variants for code that runs after start-up, when the store is known loaded.
    static bool setDataNow(const QString& key, const QVariant& value);

private:
    static void ensureLoaded();
    static PreferenceStore* store();
};

template <>
QString SpUtil::getData<QString>(const QString& key, const QString& defValue);
template <>
bool SpUtil::getData<bool>(const QString& key, const bool& defValue);
template <>
int SpUtil::getData<int>(const QString& key, const int& defValue);
template <>
qint64 SpUtil::getData<qint64>(const QString& key, const qint64& defValue);
template <>
double SpUtil::getData<double>(const QString& key, const double& defValue);
template <>
QStringList SpUtil::getData<QStringList>(const QString& key, const QStringList& defValue);

template <class T>
T SpUtil::getData(const QString& key, const T& defValue) {
    return getDynamic(key, QVariant::fromValue(defValue)).template value<T>();
}
