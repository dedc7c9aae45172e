#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <vector>

class QObject;

// Process-wide, type-keyed home of the long-lived services, and the one way to reach them. An
// entry is an instance, an instance built asynchronously (entered when its builder completes)
// or a factory that runs at the first lookup. Entries are never removed: services live until
// the process ends.
//
// Facilities without collaborators (toasts, navigation, dialogs, …) are needed from the first
// moment, also where no start-up sequence ran (tests, tools). Such a type declares
// `static constexpr bool kCreatedOnFirstUse = true;` and is entered at its first lookup.
class ServiceRegistry {
public:
    template <class T>
    static T* put(T* instance) {
        insert(typeid(T), typeName<T>(), instance, {});
        if constexpr (requires(T* t) { t->onInit(); }) instance->onInit();
        return instance;
    }

    template <class T>
    static QCoro::Task<T*> putAsync(QCoro::Task<T*> builder) {
        T* instance = co_await std::move(builder);
        co_return put<T>(instance);
    }

    template <class T>
    static void putLazy(std::function<T*()> factory) {
        insert(typeid(T), typeName<T>(), nullptr, [factory = std::move(factory)]() -> void* {
            T* instance = factory();
            if constexpr (requires(T* t) { t->onInit(); }) instance->onInit();
            return instance;
        });
    }

    // A lookup of a type nobody registered is a programming error: it is logged and thrown.
    template <class T>
    static T* find() {
        if constexpr (requires { T::kCreatedOnFirstUse; }) {
            if (!contains(typeid(T))) {
                if constexpr (std::is_constructible_v<T, QObject*>)
                    put<T>(new T(nullptr));
                else
                    put<T>(new T);
            }
        }
        return static_cast<T*>(lookup(typeid(T), typeName<T>()));
    }

    template <class T>
    static bool has() {
        return contains(typeid(T));
    }

    // Type names in registration order (lazy entries count from when they were registered).
    static std::vector<QString> order();

private:
    template <class T>
    static QString typeName() {
        if constexpr (requires { T::staticMetaObject; })
            return QString::fromLatin1(T::staticMetaObject.className());
        else
            return QString::fromLatin1(typeid(T).name());
    }

    static void insert(std::type_index type, const QString& name, void* instance, std::function<void*()> factory);
    static void* lookup(std::type_index type, const QString& name);
    static bool contains(std::type_index type);
};
