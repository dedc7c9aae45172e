#include "ChangeProxyScenes.h"

#include "CacheUtils.h"
#include "ChangeProxyPage.h"
#include "GlobalService.h"
#include "Navigator.h"
#include "NodeDelays.h"
#include "RegionDecision.h"
#include "ServiceRegistry.h"

#include <QCoroTimer>

namespace {

// The regions a configuration of the backend offers; only the selector matters to the page.
const char* kConfig =
    R"({"outbounds":[{"type":"selector","tag":"select","outbounds":["ALL-auto","auto","HK-auto","SG-auto","JP-auto","TW-auto","US-auto","KR-auto","VN-auto","GB-auto"]}]})";

// Figures as the delay test leaves them: fast, middling, slow and unmeasured regions.
const QHash<QString, int> kFigures{{"HK-auto", 38},  {"SG-auto", 62},  {"JP-auto", 45}, {"TW-auto", 120},
                                    {"US-auto", 168}, {"KR-auto", 310}, {"GB-auto", 520}};

struct Saved {
    QString tag;
    QString showName;
};
Saved& saved() {
    static Saved s;
    return s;
}

std::function<QCoro::Task<>(AppWindow*)> openPage(QString title, QString tag, bool connected) {
    return [title, tag, connected](AppWindow*) -> QCoro::Task<> {
        auto* global = ServiceRegistry::find<GlobalService>();
        saved() = {CacheUtils::getCurrentProxyNodeName(), CacheUtils::getCurrentProxyShowName()};
        co_await CacheUtils::setCurrentConfig(co_await RegionDecision::isFromCN(), QString::fromLatin1(kConfig));
        co_await CacheUtils::setCurrentProxyNodeName(tag);
        co_await CacheUtils::setCurrentProxyShowName(title + QLatin1Char(',') + tag);
        global->setProxyEnabled(connected);
        global->setConnectionStatus(connected ? ConnectionStatus::Started : ConnectionStatus::Stopped);
        ServiceRegistry::find<Navigator>()->push(ChangeProxyPage::kPageName);
        // Opening while connected clears the figures first; the delay test's answer follows,
        // and the page's slide-in has ended before the picture is taken.
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        global->nodeDelays()->setAll(kFigures);
        co_await QCoro::sleepFor(std::chrono::milliseconds(600));
    };
}

QCoro::Task<> closePage(AppWindow*) {
    ServiceRegistry::find<Navigator>()->pop();
    auto* global = ServiceRegistry::find<GlobalService>();
    global->setProxyEnabled(false);
    global->setConnectionStatus(ConnectionStatus::Stopped);
    global->nodeDelays()->clear();
    co_await CacheUtils::setCurrentProxyNodeName(saved().tag);
    co_await CacheUtils::setCurrentProxyShowName(saved().showName);
}

} // namespace

std::vector<Scene> changeProxyScenes() {
    return {
        {QStringLiteral("change-proxy-region"), openPage(QStringLiteral("日本"), QStringLiteral("JP-auto"), true), closePage, ChangeProxyPage::kPageName},
        {QStringLiteral("change-proxy-auto"), openPage(QStringLiteral("自动连接"), QStringLiteral("ALL-auto"), true), closePage, ChangeProxyPage::kPageName},
    };
}
