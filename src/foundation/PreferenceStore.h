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

    // Reads the file. A file that cannot be read or does not parse is moved aside (kept, never
    // deleted) and the store starts empty with a warning in the developer log. Where it cannot
    // even be moved, the store starts empty and refuses every write for this run, so the file
    // is never replaced.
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

    // Every write returns whether it reached the disk; a write that did not leaves memory as it
    // was, so reads never serve a value that was not stored.
    bool contains(const QString& key) const;
    bool remove(const QString& key);
    // Empties the store. When the empty document cannot be written the file is removed instead;
    // false only when the old content is still on disk (and then still in memory).
    bool clear();

private:
    bool set(const QString& key, Json value);
    bool persist();

    QString m_path;
    Json m_doc = Json::object();
    bool m_blocked = false; // the file could neither be read nor moved aside
};
