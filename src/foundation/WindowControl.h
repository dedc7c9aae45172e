#pragma once

// What a screen may ask of the main window. The window belongs to the composition root, which
// registers it under this interface.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual void hideApp() = 0;
    virtual void exitApp() = 0; // close and destroy the window, which ends the program
};
