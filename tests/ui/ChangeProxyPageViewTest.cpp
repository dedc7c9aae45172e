/*
 * Loads the node page's QML by itself in a QQuickView and checks its rows against cached data and
 * live figures. The region and the configuration are cached first, then the two services are
 * registered, and only then is the view created. A latency written into GlobalService has to reach
 * the row, and a click on that row has to end in the Navigator's page list.
 */
#include "CacheUtils.h"
#include "ChangeProxyPage.h"
#include "GlobalService.h"
#include "Navigator.h"
#include "ProxyNodeController.h"
#include "QuickItems.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"
#include "TestSupport.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

using TestSupport::await;

namespace {

// CN-auto is in this list, yet the test below expects no row for it.
const char* kConfig = R"({"outbounds":[{"type":"selector","tag":"select","outbounds":["ALL-auto","CN-auto","US-auto","HK-auto","JP-auto"]}]})";

// A missing item gives "<missing>", so a failed lookup shows up as a readable mismatch and not as
// a null dereference.
QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<missing>"); }

} // namespace

// The real view, offscreen: it lists the regions from the cached configuration, redraws a row
// when its figure changes, and hands a tap to the page.
TEST(ChangeProxyPageView, ShowsRegionsRedrawsFiguresAndPassesTapsOn) {
    await(SpUtil::getInstance());
    await(CacheUtils::saveSelectedRegion(QStringLiteral("OTHER")));
    await(CacheUtils::setCurrentConfig(false, QString::fromLatin1(kConfig)));
    auto* global = ServiceRegistry::put(new GlobalService(qApp));
    ServiceRegistry::put(new ProxyNodeController(qApp));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(450, 730);
    view.setSource(QUrl(QStringLiteral("qrc:/Quillnet/ui/change_proxy/ChangeProxyPageView.qml")));
    // Fatal, because without a loaded document there is no root object and the lookups below would
    // have nothing to search.
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    QQuickItem* root = view.rootObject();

    // Rows may come after the document has loaded. Once the US row exists, the checks that follow
    // read the page without waiting.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QuickItems::find(root, "premiumNodeItem_US") != nullptr; }));
    EXPECT_FALSE(QuickItems::find(root, "nodeListSpinner")->isVisible());
    EXPECT_EQ(QuickItems::find(root, "premiumNodeItem_CN"), nullptr);
    EXPECT_EQ(textOf(QuickItems::find(root, "autoSubtitle")), "已优化至最佳节点");
    EXPECT_EQ(textOf(QuickItems::find(root, "headerPrivacyLine")), "保护隐私 • 专线优化");

    QQuickItem* hk = QuickItems::find(root, "premiumNodeItem_HK");
    ASSERT_NE(hk, nullptr);
    EXPECT_EQ(textOf(QuickItems::find(hk, "nodeLatency_HK")), "58 ms");
    EXPECT_EQ(textOf(QuickItems::find(hk, "nodeLoad_HK")), "Load: 28%");
    EXPECT_TRUE(QuickItems::find(hk, "nodeBadge_HK")->isVisible());

    // The labels are read straight after this call, with no wait, so the new figure must reach the
    // row synchronously. Going from 58 to 460 ms also moves the load from 28% to 30% and hides the
    // badge.
    global->nodeDelays()->set(QStringLiteral("HK-auto"), 460);
    EXPECT_EQ(textOf(QuickItems::find(hk, "nodeLatency_HK")), "460 ms");
    EXPECT_EQ(textOf(QuickItems::find(hk, "nodeLoad_HK")), "Load: 30%");
    EXPECT_FALSE(QuickItems::find(hk, "nodeBadge_HK")->isVisible());

    // Nobody is signed in here, so a tap on a region asks for the sign-in page.
    const QPointF centre = hk->mapToScene(QPointF(hk->width() / 2, hk->height() / 2));
    // The root item fills the view, so the row's centre in scene coordinates is also the window
    // position the click needs.
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_TRUE(TestSupport::waitUntil([] { return ServiceRegistry::find<Navigator>()->pages().contains("LoginPage"); }));
}
