#pragma once

// Registers the fonts carried in the resources (the CJK text face and the icon font) and makes
// the CJK face the default, so texts look the same on every machine.
namespace AppFonts {
void load();
}
