#pragma once

#include "SignalLatch.h"
#include "WindowControl.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <QCoroTask>

#include <memory>

// The one main window: 450 x 730, frameless, transparent, fixed size, centred on the screen
// that holds the pointer. It is made before the services start and shown with the root view in
// it, once they are up.
class AppWindow : public QObject, public WindowControl {
    Q_OBJECT
public:
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 730;

    explicit AppWindow(QObject* parent = nullptr);
    ~AppWindow() override;

    void setWindow();
    // Picks the scene graph renderer before the window exists: where OpenGL would be drawn by
    // the processor (no graphics card: virtual machines, remote desktops), the software
    // renderer, which repaints only what changed instead of the whole window on every frame.
    // An explicit QT_QUICK_BACKEND or QSG_RHI_BACKEND is left to decide.
    static void chooseRenderer();
    // The plain "Basic" look for the few controls of the screens. Named through the environment,
    // which Qt Quick Controls reads when a screen first imports them: the controls' libraries
    // then load with the first such screen, not with the program.
    static void chooseControlsStyle();
    // Puts the root view into the window and shows it (after the services are registered): at
    // once when the engine's loader thread has read the view, else as soon as it has.
    void showMainApp();
    // Resumes once the first frame with the root view is on screen (or after a second, for a
    // window that draws no frames).
    QCoro::Task<> rootShown();
    // The program's icon for its windows and the tray, at these sizes: the one the installation
    // put in the hicolor icon theme, so they match the menu; the built-in copy where there is none.
    static void chooseIcon();
    static constexpr int kIconSides[] = {16, 24, 32, 48, 64, 128};

    QQuickWindow* window() const { return m_window; }
    QQmlEngine* engine() { return &m_engine; }

    void showApp();   // show, restore when minimised, focus
    void hideApp() override;
    void toggleAppVisibility();
    void exitApp() override;

private:
    void followHomeCovers();
    void buildRootView();
    QQmlEngine m_engine;
    std::unique_ptr<QQmlComponent> m_rootViewPreload; // goes before the engine it belongs to
    QPointer<QQuickWindow> m_window;
    bool m_firstFrameLogged = false;
    SignalLatch m_rootDrawn;
};
