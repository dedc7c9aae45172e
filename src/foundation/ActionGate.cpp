/*
 * Ties the busy flag to the lifetime of a Hold, so destroying the Hold reopens the gate.
 */
#include "ActionGate.h"

ActionGate::Hold::~Hold() {
    if (m_gate) m_gate->setBusy(false);
}

std::optional<ActionGate::Hold> ActionGate::enter() {
    if (m_busy) return std::nullopt;
    setBusy(true);
    return Hold(this);
}

void ActionGate::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    Q_EMIT busyChanged();
}
