#pragma once

#include "Scenes.h"

// The settings page, its theme menu and region picker, and the log viewer (filled, and with
// its "copied" notice).
std::vector<Scene> settingsScenes();
