#pragma once

// Where the view of every page and dialog lives: one table, entered by the main window before
// it loads the root view, so the program, the tools and the tests that show the root view all
// navigate alike.
namespace ScreenTable {

void registerAll();

} // namespace ScreenTable
