#pragma once

#include "Scenes.h"

// The consent dialog, the sign-in page in its three modes with its agreement prompt, the
// binding page, the account menu, the sign-out question and the device list (filled, empty).
std::vector<Scene> accountScenes();
