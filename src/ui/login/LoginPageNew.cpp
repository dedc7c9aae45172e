/*
 * Keeps an agreement flag and a mode that signal only real changes, passes itself to its form, and
 * closes under its own page name.
 */
#include "LoginPageNew.h"

#include "Navigator.h"
#include "ServiceRegistry.h"

const QString LoginPageNew::kPageName = QStringLiteral("LoginPageNew");

LoginPageNew::LoginPageNew(QObject* parent) : QObject(parent), m_form(this) {}

void LoginPageNew::setAgreed(bool agreed) {
    if (agreed == m_agreed) return;
    m_agreed = agreed;
    Q_EMIT agreedChanged();
}

void LoginPageNew::setMode(const QString& mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void LoginPageNew::close() { ServiceRegistry::find<Navigator>()->closePage(kPageName); }
