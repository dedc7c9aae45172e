/*
 * Shows the session controller's state on a card and lets one button sign in or out. Changes
 * arrive as signals and are passed on as changed or busyChanged, upon which views read the getters
 * again. handlerButton() picks the way by emailSession(): signOut() for an e-mail session, the
 * login page for anything else. Without a controller m_user stays null, and the getters and
 * actions allow for that.
 */
#include "HeaderView.h"

#include "CoreService.h"
#include "Events.h"
#include "GlobalService.h"
#include "LoginPage.h"
#include "Navigator.h"
#include "Overlay.h"
#include "Prompt.h"
#include "ServiceRegistry.h"
#include "UserController.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
constexpr qsizetype kLongestWholeName = 16;
constexpr qsizetype kHeadKept = 6;
constexpr qsizetype kTailKept = 5;
} // namespace

HeaderView::HeaderView(QObject* parent) : QObject(parent), m_signOut(this) {
    connect(&m_signOut, &ActionGate::busyChanged, this, &HeaderView::busyChanged);
    if (ServiceRegistry::has<UserController>()) {
        m_user = ServiceRegistry::find<UserController>();
        connect(m_user, &UserController::userInfoChanged, this, &HeaderView::changed);
        connect(m_user, &UserController::isLoginChanged, this, &HeaderView::changed);
        connect(m_user, &UserController::signingOutChanged, this, &HeaderView::busyChanged);
    }
    if (ServiceRegistry::has<GlobalService>())
        ServiceRegistry::find<GlobalService>()->eventBus()->on<LoginEvent>(this, [this] { Q_EMIT changed(); });
}

QString HeaderView::displayName(const QString& username) {
    if (username.isEmpty()) return QStringLiteral("Pelna");
    // Counted in characters, so a name is never cut inside a character outside the BMP.
    const QList<uint> chars = username.toUcs4();
    if (chars.size() <= kLongestWholeName) return username;
    const auto* text = reinterpret_cast<const char32_t*>(chars.constData());
    // The 17 characters abcdefghijklmnopq become abcdef***mnopq; the length check above keeps head
    // and tail from overlapping.
    return QString::fromUcs4(text, kHeadKept) + QStringLiteral("***") +
           QString::fromUcs4(text + chars.size() - kTailKept, kTailKept);
}

bool HeaderView::isEmailSession(const UserController* user) {
    // A device session counts as logged in too, so isLoginUid has to be ruled out as well.
    return user && user->isLogin() && !user->loginInfo().isLoginUid;
}

bool HeaderView::emailSession() const { return isEmailSession(m_user); }

QString HeaderView::buttonLabel() const { return emailSession() ? QStringLiteral("退出") : QStringLiteral("登录"); }

bool HeaderView::busy() const { return m_signOut.busy() || (m_user && m_user->signingOut()); }

QString HeaderView::displayName() const { return displayName(m_user ? m_user->username() : QString()); }

void HeaderView::copyName() {
    const QString name = m_user ? m_user->username() : QString();
    // The whole name is copied, not the shortened one, and the placeholder shown for an empty name
    // never is.
    if (name.isEmpty()) return;
    QGuiApplication::clipboard()->setText(name);
    showToast(QStringLiteral("操作成功"));
}

void HeaderView::refresh() {
    if (m_user) m_user->getUserInfo(true);
}

void HeaderView::handlerButton() {
    if (busy()) return;
    if (emailSession())
        signOut();
    else
        ServiceRegistry::find<Navigator>()->push(LoginPage::kPageName);
}

QCoro::Task<> HeaderView::signOut() {
    // Held until the coroutine ends, so a second call made during the question or the request gets
    // no hold and stops below.
    const std::optional<ActionGate::Hold> hold = m_signOut.enter();
    UserController* user = m_user; // a service: it outlives the card, which may close meanwhile
    if (!hold || !user || user->signingOut()) co_return;
    if (co_await handlerExitLogin() != QLatin1String("1")) co_return;
    ServiceRegistry::find<Overlay>()->showLoading();
    const bool signedOut = co_await user->signOut();
    // Dismissed before the result is looked at, so the loading overlay goes away whether or not
    // this call did the sign-out.
    ServiceRegistry::find<Overlay>()->dismissLoading();
    if (!signedOut) co_return; // another sign-out was under way and does the rest
    // Whether it runs or not: nothing of the old session may keep the proxy going.
    if (ServiceRegistry::has<GlobalService>()) {
        if (CoreService* core = ServiceRegistry::find<GlobalService>()->coreService()) core->stop();
    }
}
