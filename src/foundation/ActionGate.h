#pragma once

#include <QObject>
#include <QPointer>

#include <optional>
#include <utility>

// Lets a user action run once at a time. A run holds the gate from its start to its end,
// through every wait in between; while it does, further starts are refused (a second press
// does nothing) and `busy` lets the screen show it. A gate may go before its run ends (the page
// was closed): the run then carries on without it.
class ActionGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    class Hold {
    public:
        Hold(Hold&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold();

    private:
        friend class ActionGate;
        explicit Hold(ActionGate* gate) : m_gate(gate) {}
        QPointer<ActionGate> m_gate;
    };

    using QObject::QObject;

    bool busy() const { return m_busy; }
    // The gate for one run, or nothing while another run holds it.
    std::optional<Hold> enter();

Q_SIGNALS:
    void busyChanged();

private:
    void setBusy(bool busy);

    bool m_busy = false;
};
