#include "MineModalDialog.h"

#include "Logger.h"

#include <QJSEngine>

MineModalDialog* MineModalDialog::instance() {
    static MineModalDialog* dialog = new MineModalDialog(nullptr);
    return dialog;
}

MineModalDialog* MineModalDialog::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void MineModalDialog::show() {
    MineModalDialog* dialog = instance();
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
