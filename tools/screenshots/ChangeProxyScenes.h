#pragma once

#include "Scenes.h"

// The node page, connected with delay figures: a region chosen, and automatic selection.
std::vector<Scene> changeProxyScenes();
