/*
 * Holds the agreement and mode that the form reads back through its page pointer, signalling only
 * real changes; the form calls close() after a successful sign-in.
 */
#include "LoginPage.h"

#include "Navigator.h"
#include "ServiceRegistry.h"

const QString LoginPage::kPageName = QStringLiteral("LoginPage");

LoginPage::LoginPage(QObject* parent) : QObject(parent), m_form(this) {}

void LoginPage::setAgreed(bool agreed) {
    if (agreed == m_agreed) return;
    m_agreed = agreed;
    Q_EMIT agreedChanged();
}

void LoginPage::setMode(const QString& mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void LoginPage::close() { ServiceRegistry::find<Navigator>()->closePage(kPageName); }
