#pragma once

#include "Scenes.h"

// The help centre (top, and scrolled to its end with the download cards shown), its three tip
// dialogs and the about page.
std::vector<Scene> infoScenes();
