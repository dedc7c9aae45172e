/*
 * Turns the tracked window's visibility and what covers the home page into one decision: whether
 * the picture timer runs. update() and setCovers() change the flags, let followSight() start or
 * stop the timer, and only then signal. While it runs, tick() reads the elapsed time and derives
 * the pulse from it. The elapsed timer is never paused, so the clock jumps ahead after a hidden
 * spell.
 */
#include "AppVisibility.h"

#include <QWindow>

#include <cmath>
#include <numbers>

AppVisibility::AppVisibility(QObject* parent) : QObject(parent) {
    m_pictureTick.setInterval(kPictureFrameMs);
    connect(&m_pictureTick, &QTimer::timeout, this, &AppVisibility::tick);
    m_since.start();
    m_pictureTick.start();
}

void AppVisibility::track(QWindow* window) {
    disconnect(m_connection);
    m_window = window;
    if (window) m_connection = connect(window, &QWindow::visibilityChanged, this, &AppVisibility::update);
    update();
    // With a window, the home page counts as drawn once the window has shown a frame of it.
    if (m_homeDrawn == !window) return;
    m_homeDrawn = !window;
    Q_EMIT homeDrawnChanged();
}

void AppVisibility::setHomeDrawn() {
    if (m_homeDrawn) return;
    m_homeDrawn = true;
    Q_EMIT homeDrawnChanged();
}

void AppVisibility::setCovers(bool homeCovered, bool dialogShown) {
    if (homeCovered == m_homeCovered && dialogShown == m_dialogShown) return;
    // Read before the flags change, since homeSeen() is computed from them.
    const bool homeWasSeen = homeSeen();
    m_homeCovered = homeCovered;
    m_dialogShown = dialogShown;
    followSight();
    if (homeSeen() != homeWasSeen) Q_EMIT homeSeenChanged();
}

void AppVisibility::update() {
    bool active = true;
    if (m_window) {
        const auto v = m_window->visibility();
        active = v != QWindow::Hidden && v != QWindow::Minimized;
    }
    if (active == m_active) return;
    const bool homeWasSeen = homeSeen();
    m_active = active;
    followSight();
    Q_EMIT activeChanged();
    if (homeSeen() != homeWasSeen) Q_EMIT homeSeenChanged();
}

void AppVisibility::followSight() {
    const bool pictureSeen = m_active && (!m_homeCovered || m_dialogShown);
    // Starting a running timer would restart its interval and delay the next tick.
    if (pictureSeen == m_pictureTick.isActive()) return;
    if (pictureSeen) m_pictureTick.start();
    else m_pictureTick.stop();
}

void AppVisibility::tick() {
    // Follows real time, so motion keeps its speed when a tick comes late.
    m_clock = double(m_since.elapsed());
    Q_EMIT pictureClockChanged();
    // Rounding down to 200 ms makes neighbouring ticks yield the same pulse, so the exact
    // comparison below can skip the signal: 3130 ms becomes 3000, half a period, giving 1.1.
    const double stepped = std::floor(m_clock / kPulseStepMs) * kPulseStepMs;
    const double pulse = 1.05 - 0.05 * std::cos(2 * std::numbers::pi * std::fmod(stepped, kPulseMs) / kPulseMs);
    if (pulse == m_pulse) return;
    m_pulse = pulse;
    Q_EMIT pulseChanged();
}

double AppVisibility::ambient() const { return std::fmod(m_clock, kAmbientMs) / kAmbientMs; }
