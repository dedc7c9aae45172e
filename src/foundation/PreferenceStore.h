#pragma once

#include "Json.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <set>

// The platform store under SpUtil: one typed JSON document in the data folder. JSON keeps the
// types apart (text, boolean, integer, real with a fraction part, list of texts). Every write
// replaces the file atomically (temporary file, flush, rename), so a crash or a kill leaves
// either the old or the new document, never a torn one.
//
// Long texts (the cached core configurations, up to megabytes) live in files of their own
// beside the document, which only names them: a write of a short value then costs no more than
// the short document, and a long text can be written away from the interface thread.
class PreferenceStore {
public:
    // Texts of at least this many bytes are kept in a file of their own.
    static constexpr qsizetype kOwnFileBytes = 64 * 1024;

    explicit PreferenceStore(QString path);
    ~PreferenceStore();

    // Reads the file. A file that cannot be read, does not parse, nests too deep or holds a
    // member of a type the store does not write is moved aside (kept, never deleted) and the
    // store starts empty with a warning in the developer log. Where it cannot
    // even be moved, the store starts empty and refuses every write for this run, so the file
    // is never replaced. A long text whose own file is gone reads as absent.
    void load();
    QString path() const { return m_path; }

    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setStringList(const QString& key, const QStringList& value);

    // A text written as setString does, except that a long one is encoded and written on a
    // worker thread; the document that names it is written back on the calling thread, so
    // memory and the document change in one step. Writes end in the order they were asked for
    // as far as anyone can tell: a write that ends after a later write of the same key (or a
    // later clear()) has succeeded is dropped, since the later one replaced it anyway.
    QCoro::Task<bool> setStringLater(QString key, QString value);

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
    // Empties the store but for the keys in `keep`. When that document cannot be written the
    // file is removed instead (the kept values with it); false only when the old content is
    // still on disk (and then still in memory).
    bool clear(const QStringList& keep = {});

private:
    bool set(const QString& key, Json value);
    // Puts `value` under `name` in memory and on disk; `file` is the own file already holding
    // a long text, `ticket` the one the write drew when it was asked for. On failure memory is
    // as it was and `file` is gone.
    bool commit(const std::string& name, Json value, const QString& file, quint64 ticket);
    // Whether something that reached the disk after `ticket` was drawn replaced key `name`.
    bool replacedSince(const std::string& name, quint64 ticket) const;
    bool persist();
    void moveLongTextsOut();
    QString valuesDir() const;
    void removeOwnFile(const QString& file) const;

    QString m_path;
    Json m_doc = Json::object();
    std::map<std::string, QString> m_ownFiles; // key -> file name, for the long texts
    bool m_blocked = false; // the file could neither be read nor moved aside
    // Write order: every write draws a ticket; a key remembers the ticket of its last write
    // that reached the disk, the store that of its last clear.
    quint64 m_tickets = 0;
    std::map<std::string, quint64> m_written;
    quint64 m_cleared = 0;
    std::set<std::string> m_keptAtClear; // the keys the last clear kept: their writes still count
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // for writes that end after the store
};
