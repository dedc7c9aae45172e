/*
 * Loads the region list, measures delays in several passes and carries out the switch to another
 * region. loadData shows the fetched nodes first, then waits for figures, and may hand the fastest
 * region to changeProxy, the same entry the view's choices use. changeProxy checks the login and
 * passes on to the static _switch, which takes a turn in CoreSwitchQueue and runs
 * _restartAndSelect: stop, start, wait for Started, select the outbound, store the choice. The
 * page or a service can vanish at a co_await, so both are held through QPointer copies.
 */
#include "ChangeProxyPage.h"

#include "Async.h"
#include "CacheUtils.h"
#include "ClashApiService.h"
#include "CoreService.h"
#include "CoreSwitchQueue.h"
#include "GlobalService.h"
#include "Logger.h"
#include "LoginPage.h"
#include "Navigator.h"
#include "Overlay.h"
#include "ProxyNodeController.h"
#include "ServiceRegistry.h"
#include "Timing.h"
#include "UserController.h"

#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>

using namespace ChangeProxyRules;

const QString ChangeProxyPage::kPageName = QStringLiteral("ChangeProxyPage");

namespace {
// autoSelected() looks for this same text inside the current tag, so the two literals must stay
// equal.
const QString kAutoTag = QStringLiteral("ALL-auto");
const QString kAutoTitle = QStringLiteral("自动连接");
} // namespace

ChangeProxyPage::ChangeProxyPage(QObject* parent) : QObject(parent) {
    if (ServiceRegistry::has<GlobalService>()) {
        m_global = ServiceRegistry::find<GlobalService>();
        m_core = m_global->coreService();
        m_rows.setDelays(m_global->nodeDelays());
    } else {
        Log::error(QStringLiteral("node page: no GlobalService registered"));
    }
    if (ServiceRegistry::has<ProxyNodeController>()) m_controller = ServiceRegistry::find<ProxyNodeController>();
    if (ServiceRegistry::has<UserController>()) m_user = ServiceRegistry::find<UserController>();
    // The initial tag is handed over here because setCurrentTag returns early for an unchanged
    // tag, which would leave the rows without a selection.
    m_rows.setCurrentTag(m_currentTag);
}

ChangeProxyPage::~ChangeProxyPage() = default;

void ChangeProxyPage::setCoreService(CoreService* core) { m_core = core; }

bool ChangeProxyPage::signedIn() const { return m_user && m_user->isLogin(); }

void ChangeProxyPage::open() { loadData(m_global && m_global->proxyEnabled()); }

void ChangeProxyPage::refresh() { loadData(true); }

void ChangeProxyPage::chooseAuto() { changeProxy(kAutoTitle, kAutoTag); }

void ChangeProxyPage::chooseRegion(const QString& title, const QString& code) { changeProxy(title, tagOf(code)); }

void ChangeProxyPage::back() { ServiceRegistry::find<Navigator>()->pop(); }

// The rows learn the tag before the signal goes out, so a handler that reads both finds them in
// agreement.
void ChangeProxyPage::setCurrentTag(const QString& tag) {
    if (tag == m_currentTag) return;
    m_currentTag = tag;
    m_rows.setCurrentTag(tag);
    Q_EMIT currentTagChanged();
}

// An empty list also counts as loaded. Titles pile up over refreshes, so a region that drops out
// of a later fetch keeps its heading but has no node row under it.
void ChangeProxyPage::showNodes(const QList<ProxyNode>& nodes) {
    const bool wasLoaded = loaded();
    m_nodes = nodes;
    addTitles(m_titles, nodes);
    m_rows.setContent(m_titles, nodes);
    if (!wasLoaded) Q_EMIT loadedChanged();
}

// With testAndSwitch false the passes still run and fill in figures, but old figures are kept and
// no switch follows.
QCoro::Task<> ChangeProxyPage::loadData(bool testAndSwitch) {
    QPointer self(this);
    // Held locally: the passes run to their end even when the page closes meanwhile.
    QPointer<GlobalService> global = m_global;
    QList<ProxyNode> nodes;
    if (m_controller) {
        nodes = displayOrder(co_await m_controller->fetchProxyInfoV2());
    } else {
        Log::error(QStringLiteral("node page: no ProxyNodeController registered"));
    }
    if (self) {
        self->setCurrentTag(CacheUtils::getCurrentProxyNodeName());
        self->showNodes(nodes);
    }
    if (!global) co_return;
    NodeDelays* delays = global->nodeDelays();
    // Old figures would satisfy the completeness check below after one pass and could decide the
    // fastest region.
    if (testAndSwitch) delays->clear();

    // Stops as soon as every listed region has a figure; an empty list is complete after one pass.
    // At worst there are five tests with four pauses of one second between them.
    for (int pass = 1; pass <= kDelayPasses; ++pass) {
        co_await ClashApiService::urlTest();
        if (!global) co_return;
        const bool complete = std::all_of(nodes.cbegin(), nodes.cend(),
                                          [delays](const ProxyNode& n) { return delays->contains(tagOf(n.source)); });
        if (complete) break;
        if (pass < kDelayPasses) {
            co_await Async::sleep(kDelayPassGap);
            if (!global) co_return;
        }
    }

    // A closed page moves nothing; the choice of "automatic over all regions" is never moved.
    if (!self || !testAndSwitch || nodes.isEmpty() || self->autoSelected()) co_return;
    const auto best = fastestNode(nodes, [delays](const QString& tag) -> std::optional<int> {
        if (!delays->contains(tag)) return std::nullopt;
        return delays->value(tag);
    });
    // Empty when no region has a usable figure; the current region then stays.
    if (!best) co_return;
    Log::debug(QStringLiteral("node page: fastest region ") + best->source);
    co_await self->changeProxy(best->title, tagOf(best->source));
}

// Title and tag are taken by value because the coroutine outlives the caller's strings. Without a
// login, or without a UserController, the login page opens and the choice is dropped.
QCoro::Task<> ChangeProxyPage::changeProxy(QString title, QString tag) {
    Log::debug(QStringLiteral("changeProxy: ") + tag);
    if (!signedIn()) {
        ServiceRegistry::find<Navigator>()->push(LoginPage::kPageName);
        co_return;
    }
    ServiceRegistry::find<Overlay>()->showLoading();
    // From here on nothing may touch the page except through the guard.
    co_await _switch(QPointer<ChangeProxyPage>(this), Services{m_global, m_core}, title, tag);
}

// Static, so no hidden this pointer is carried across the waits. Exceptions from the switch end
// here as a log line and an error toast.
QCoro::Task<> ChangeProxyPage::_switch(QPointer<ChangeProxyPage> self, Services services, QString title, QString tag) {
    CoreSwitchQueue& queue = *ServiceRegistry::find<CoreSwitchQueue>();
    // The ticket is drawn before waiting, which supersedes older requests at once, including the
    // one that holds the turn.
    const quint64 ticket = queue.enqueue();
    if (!co_await queue.acquire(ticket)) {
        Log::info(QStringLiteral("changeProxy superseded before its turn: ") + tag);
        co_return;
    }
    // Created only after the turn was won, since a refused request must not release. It frees the
    // queue on every exit, early returns and exceptions included.
    const auto turn = qScopeGuard([&queue] { queue.release(); });
    try {
        co_await _restartAndSelect(self, services, ticket, title, tag);
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("changeProxy failed: ") + Log::describe(e));
        showToast(QStringLiteral("连接失败，请重试"), Overlay::Error);
    } catch (...) {
        Log::warning(QStringLiteral("changeProxy failed"));
        showToast(QStringLiteral("连接失败，请重试"), Overlay::Error);
    }
}

QCoro::Task<> ChangeProxyPage::_restartAndSelect(QPointer<ChangeProxyPage> self, Services services, quint64 ticket,
                                                 QString title, QString tag) {
    CoreSwitchQueue& queue = *ServiceRegistry::find<CoreSwitchQueue>();
    // Looked up anew at each use because the service may be gone after a wait; the throw ends in
    // the catch of _switch.
    const auto global = [&services]() -> GlobalService* {
        if (!services.global) throw std::runtime_error("no GlobalService");
        return services.global;
    };
    const auto core = [&services]() -> CoreService* {
        if (!services.core) throw std::runtime_error("no core supervisor");
        return services.core;
    };
    // A newer choice takes over: this one ends quietly and leaves the core to it.
    const auto superseded = [&queue, ticket, &tag] {
        if (queue.isCurrent(ticket)) return false;
        Log::info(QStringLiteral("changeProxy superseded: ") + tag);
        return true;
    };
    // Keeps its own weak pointer, so it depends neither on the page nor on the references the
    // other lambdas hold.
    const auto timedOut = [weak = services.global] {
        if (weak) weak->setConnectionStatus(ConnectionStatus::Stopped);
    };

    // A core that is not running skips both the stop and the pause.
    if (global()->proxyEnabled()) {
        co_await Async::withTimeout(core()->stop(), kSwitchAllowance, CoreService::kStartTimeout, timedOut);
        co_await Async::sleep(kSwitchPause);
        if (superseded()) co_return;
    }
    const bool started =
        co_await Async::withTimeout(core()->start(), kSwitchAllowance, CoreService::kStartTimeout, timedOut);
    if (superseded()) co_return;
    if (!started) {
        const QString refusal = core()->startRefusal();
        showToast(refusal.isEmpty() ? QStringLiteral("Start Failed! Try again") : refusal, Overlay::Error);
        co_return;
    }

    // The status is read before each sleep, so a core that is already up costs no wait. The loop
    // also ends when the polls run out, hence the second look at the status below.
    for (int poll = 1; global()->connectionStatus() != ConnectionStatus::Started && poll <= Timing::kStartPolls; ++poll)
        co_await Async::sleep(Timing::kStatusPoll);
    if (global()->connectionStatus() != ConnectionStatus::Started) {
        global()->setConnectionStatus(ConnectionStatus::Stopped);
        showToast(QStringLiteral("连接超时，请重试"), Overlay::Error);
        co_return;
    }

    // A false answer ends the switch with nothing stored. An exception is caught here rather than
    // in _switch, so the steps below still record the choice.
    try {
        const bool selected = co_await core()->selectOutbound(CoreService::kSelectorGroup, tag);
        if (superseded()) co_return;
        if (!selected) {
            showToast(QStringLiteral("连接超时，请重试"), Overlay::Error);
            co_return;
        }
    } catch (const std::exception& e) {
        // The core runs on its default member; the choice is recorded all the same.
        Log::error(QStringLiteral("选择节点失败: ") + Log::describe(e));
        if (superseded()) co_return;
    }

    // Stored as title, comma, tag, for example "自动连接,ALL-auto". The bare tag goes in separately,
    // and loadData reads that one back. A failed store is logged but does not undo the switch.
    const bool showNameStored = co_await CacheUtils::setCurrentProxyShowName(title + QLatin1Char(',') + tag);
    const bool tagStored = co_await CacheUtils::setCurrentProxyNodeName(tag);
    if (!showNameStored || !tagStored) Log::warning(QStringLiteral("changeProxy: the choice could not be stored: ") + tag);
    if (self) self->setCurrentTag(tag);
    showToast(QStringLiteral("切换成功"), Overlay::Success);
}
