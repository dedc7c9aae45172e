#pragma once

#include <QFont>

// Makes the CJK text face the default, so texts look the same on every machine, and registers
// the icon font. Both are carried in the resources; the text face is taken from the system
// where it is installed.
namespace AppFonts {
// Starts reading the system's font configuration on a thread of its own; load() waits for it.
// Called first thing: the reading then overlaps the connection to the display.
void prepare();
void load();

// The sizes and weights of the home page's texts.
struct Face {
    int pixelSize;
    QFont::Weight weight;
    bool operator==(const Face&) const = default;
};
inline constexpr Face kHomePageFaces[] = {{13, QFont::Normal}, {14, QFont::Normal}, {15, QFont::Normal}, {16, QFont::DemiBold}};
// Opens the text face at those, one per pass of the event loop, into this thread's font cache:
// the home page is then built without opening them (half a millisecond each, mostly fontconfig
// matching). Started while the engine's loader thread reads the home page.
void warmHomePageFaces();
}
