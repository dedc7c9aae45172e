/*
 * Keeps one process-wide factory, which setFactory() replaces and create() calls.
 */
#include "CoreService.h"

#include "Logger.h"

namespace {
// A function-local static is built on first use, so static initialisation order does not matter.
std::function<CoreService*(QObject*)>& factory() {
    static std::function<CoreService*(QObject*)> make;
    return make;
}
} // namespace

void CoreService::setFactory(std::function<CoreService*(QObject* parent)> make) { factory() = std::move(make); }

CoreService* CoreService::create(QObject* parent) {
    if (!factory()) {
        Log::error(QStringLiteral("no core supervisor factory set"));
        return nullptr;
    }
    return factory()(parent);
}
