/*
 * Keeps one open flag on the registered instance; show() and close() signal only a real change, so
 * repeated calls do nothing.
 */
#include "MineModalDialog.h"

#include "Logger.h"
#include "ServiceRegistry.h"

void MineModalDialog::show() {
    MineModalDialog* dialog = ServiceRegistry::find<MineModalDialog>();
    if (dialog->m_open) return;
    Log::debug(QStringLiteral("account menu: open"));
    dialog->m_open = true;
    Q_EMIT dialog->openChanged();
}

void MineModalDialog::close() {
    if (!m_open) return;
    m_open = false;
    Q_EMIT openChanged();
}
