/*
 * Keeps one process-wide table from a type to its service, filled by insert() and read by
 * lookup(). An entry carries an instance or a factory, and lookup() turns the second into the
 * first on demand. The table has no lock, so calls must not overlap between threads.
 */
#include "ServiceRegistry.h"

#include "Logger.h"

#include <unordered_map>

namespace {

struct Entry {
    QString name;
    void* instance = nullptr;
    std::function<void*()> factory;
};

struct Registry {
    std::unordered_map<std::type_index, Entry> entries;
    std::vector<QString> order;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void ServiceRegistry::insert(std::type_index type, const QString& name, void* instance,
                             std::function<void*()> factory) {
    Registry& r = registry();
    // Checked before anything is stored, so a refused second registration leaves the first entry
    // and the order untouched.
    if (r.entries.count(type)) {
        Log::error(QStringLiteral("service registered twice: ") + name);
        throw std::logic_error("service registered twice: " + name.toStdString());
    }
    r.entries.emplace(type, Entry{name, instance, std::move(factory)});
    r.order.push_back(name);
}

void* ServiceRegistry::lookup(std::type_index type, const QString& name) {
    Registry& r = registry();
    auto it = r.entries.find(type);
    if (it == r.entries.end()) {
        Log::error(QStringLiteral("service not registered: ") + name);
        throw std::logic_error("service not registered: " + name.toStdString());
    }
    Entry& entry = it->second;
    if (entry.instance || !entry.factory) return entry.instance;
    // The factory leaves the entry before it runs, so it runs at most once; a lookup of the same
    // type from inside it returns null.
    auto factory = std::move(entry.factory);
    entry.factory = nullptr;
    // The factory may register services itself, so the entry is looked up again afterwards.
    void* instance = factory();
    r.entries.find(type)->second.instance = instance;
    return instance;
}

bool ServiceRegistry::contains(std::type_index type) { return registry().entries.count(type) != 0; }

std::vector<QString> ServiceRegistry::order() { return registry().order; }
