/*
 * Turns the stored "title,tag" name into the node button's icon and caption, once at construction
 * and again on each pageClosed signal.
 */
#include "ProxyNodeView.h"

#include "CacheUtils.h"
#include "Navigator.h"
#include "ServiceRegistry.h"

ProxyNodeView::ProxyNodeView(QObject* parent) : QObject(parent) {
    // Coming back from the node page (chosen or not) shows the choice as stored now.
    connect(ServiceRegistry::find<Navigator>(), &Navigator::pageClosed, this, &ProxyNodeView::reload);
    reload();
}

// "JP-01,JP-auto" gives flag "jp" and caption "JP". A name without a comma leaves title and tag
// empty, which ends in flag "cn" and an empty caption.
ProxyNodeView::Display ProxyNodeView::describe(const QString& showName) {
    Display d;
    const QStringList parts = showName.split(QLatin1Char(','));
    if (!showName.isEmpty() && parts.size() >= 2) {
        d.title = parts[0];
        d.tag = parts[1];
    }
    // Tested before "auto", since "ALL-auto" contains both and would otherwise yield the flag code
    // "all".
    if (d.tag.contains(QLatin1String("ALL")))
        d.showsLan = true;
    else if (d.tag.contains(QLatin1String("auto")))
        d.flagCode = d.tag.section(QLatin1Char('-'), 0, 0).toLower();
    else
        d.flagCode = QStringLiteral("cn");
    d.caption = getTitle(d.title);
    return d;
}

QString ProxyNodeView::getTitle(const QString& title) {
    if (title.contains(QStringLiteral("影音"))) return QStringLiteral("中国大陆");
    return title.section(QLatin1Char('-'), 0, 0);
}

void ProxyNodeView::reload() {
    m_display = describe(CacheUtils::getCurrentProxyShowName());
    Q_EMIT changed();
}
