#pragma once

#include "Json.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The platform store under SpUtil: one typed JSON document in the data folder. JSON keeps the
// types apart (text, boolean, integer, real with a fraction part, list of texts). Every write
// replaces the file atomically (temporary file, flush, rename), so a crash or a kill leaves
// either the old or the new document, never a torn one.
class PreferenceStore {
public:
    explicit PreferenceStore(QString path);

    // Reads the file. A file that does not parse is moved aside (kept, never deleted) and the
    // store starts empty with a warning in the developer log.
    void load();
    QString path() const { return m_path; }

    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setStringList(const QString& key, const QStringList& value);

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    QVariant get(const QString& key) const; // whatever is stored, invalid when absent

    bool contains(const QString& key) const;
    bool remove(const QString& key);
    bool clear();

private:
    bool set(const QString& key, Json value);
    bool persist();

    QString m_path;
    Json m_doc = Json::object();
};
