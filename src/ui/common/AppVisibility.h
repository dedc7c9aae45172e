#pragma once

#include "QmlSingleton.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QWindow;

// Whether the main window can be seen at all, and the clock the decorative motion runs on.
//
// Everything that only serves the picture (decoration, ripples, shimmer) derives its phase from
// `pictureClock` instead of running an animation of its own. The clock advances every 60 ms
// and only while the window can be seen. Without a graphics card a frame costs about half a
// millisecond before anything is painted (one small dot moving 25 times a second took 1.4 % of
// a core), so the number of frames, not the size of what moves, is what slow ornaments cost:
// the idle home page took 5.5 % of a core at 25 frames a second, 4.5 % at 20 and 3.5 % at 17,
// where a bare window with one moving disc takes as much. Motion follows real time, so slow
// ornaments keep their speed. A window hidden in the tray or minimised costs nothing at all.
// Short feedback animations (a press, a spinner) keep the display's rate and bind `running` to
// `active`.
// The home page's own motion binds to `homeSeen` instead: while a page or the account sheet
// covers the home page, its picture cannot be seen and the clock stands still too, unless a
// dialog (whose ornaments run on the same clock) is showing.
class AppVisibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool homeSeen READ homeSeen NOTIFY homeSeenChanged)
    Q_PROPERTY(double pictureClock READ pictureClock NOTIFY pictureClockChanged)
    // The home page's shared clocks: ambient (8 s, 0 → 1) and the pulse (6 s, breathing
    // 1.0 → 1.1 → 1.0). The pulse moves in 200 ms steps: it drives large glows, and its steps
    // are far too small to see on a soft edge.
    Q_PROPERTY(double ambient READ ambient NOTIFY pictureClockChanged)
    Q_PROPERTY(double pulse READ pulse NOTIFY pulseChanged)
    // True once a frame with the home page has been on screen. The home page's ornaments (the
    // globe, the dark decoration) come after it, fading in: the first frame carries what can be
    // read and pressed, and is drawn sooner without them (about a tenth of the start-up time
    // without a graphics card).
    Q_PROPERTY(bool homeDrawn READ homeDrawn NOTIFY homeDrawnChanged)
public:
    static constexpr int kPictureFrameMs = 60;
    static constexpr int kAmbientMs = 8'000;
    static constexpr int kPulseMs = 6'000;
    static constexpr int kPulseStepMs = 200;

    static constexpr bool kCreatedOnFirstUse = true;
    explicit AppVisibility(QObject* parent);
    static AppVisibility* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<AppVisibility>(); }

    // Follows this window from now on. Without a tracked window the picture counts as seen and
    // the home page as drawn, so view logic runs the same in tests that have no window.
    void track(QWindow* window);
    bool homeDrawn() const { return m_homeDrawn; }
    // Called by the tracked window at its first frame with the home page.
    void setHomeDrawn();
    bool active() const { return m_active; }
    // What covers the home page: a page or the account sheet, and whether a dialog is showing.
    void setCovers(bool homeCovered, bool dialogShown);
    bool homeSeen() const { return m_active && !m_homeCovered; }
    // Milliseconds since the clock was made; stands still while the window cannot be seen.
    double pictureClock() const { return m_clock; }
    double ambient() const;
    double pulse() const { return m_pulse; }

Q_SIGNALS:
    void activeChanged();
    void homeSeenChanged();
    void pictureClockChanged();
    void pulseChanged();
    void homeDrawnChanged();

private:
    void update();
    void followSight();
    void tick();

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_connection;
    bool m_active = true;
    bool m_homeCovered = false;
    bool m_dialogShown = false;
    bool m_homeDrawn = true;
    QTimer m_pictureTick;
    QElapsedTimer m_since;
    double m_clock = 0;
    double m_pulse = 1.0;
};
