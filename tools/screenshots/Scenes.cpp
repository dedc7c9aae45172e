#include "Scenes.h"

#include "AppWindow.h"

namespace {
QCoro::Task<> nothing(AppWindow*) { co_return; }
} // namespace

std::vector<Scene> allScenes() {
    return {
        {QStringLiteral("home"), nothing, nothing},
    };
}
