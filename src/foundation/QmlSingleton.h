#pragma once

#include "ServiceRegistry.h"

#include <QJSEngine>

// The body of every QML singleton's create(): QML gets the registered instance, and must never
// take ownership of it. (Such types have no default constructor, or QML would build an
// instance of its own instead of asking create().)
template <class T>
T* qmlSingleton() {
    T* service = ServiceRegistry::find<T>();
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}
