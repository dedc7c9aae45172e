#pragma once

// Makes the CJK text face the default, so texts look the same on every machine, and registers
// the icon font. Both are carried in the resources; the text face is taken from the system
// where it is installed.
namespace AppFonts {
// Starts reading the system's font configuration on a thread of its own; load() waits for it.
// Called first thing: the reading then overlaps the connection to the display.
void prepare();
void load();
}
