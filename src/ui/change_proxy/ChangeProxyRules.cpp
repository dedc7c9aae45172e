/*
 * Pure functions behind the node page: ordering, heading titles, the look of a delay figure and
 * the choice of the fastest region. They keep no state; callers pass in the title map and the
 * delay lookup.
 */
#include "ChangeProxyRules.h"

#include "RegionTables.h"

#include <algorithm>

namespace ChangeProxyRules {

QList<ProxyNode> displayOrder(QList<ProxyNode> nodes) {
    nodes.removeIf([](const ProxyNode& n) { return n.source == QLatin1String("CN"); });
    std::stable_sort(nodes.begin(), nodes.end(), [](const ProxyNode& a, const ProxyNode& b) {
        const auto ra = RegionTables::pageRank(a.source);
        const auto rb = RegionTables::pageRank(b.source);
        if (ra && rb) return *ra < *rb;
        // Exactly one side is ranked here, and it goes first whichever side it is on.
        if (ra || rb) return bool(ra);
        return a.source < b.source;
    });
    return nodes;
}

void addTitles(TitleMap& titles, const QList<ProxyNode>& nodes) {
    for (const ProxyNode& node : nodes) {
        const bool known = std::any_of(titles.cbegin(), titles.cend(),
                                       [&](const auto& entry) { return entry.first == node.source; });
        if (!known) titles.append({node.source, node.title});
    }
}

int shownLatency(std::optional<int> figure) {
    return figure && *figure != 0 ? *figure : kUnmeasuredLatency;
}

// Bars and tone have separate limits: 120 gives two bars but a Good tone, and no "FAST" badge.
// Being selected outranks "FAST".
NodeLook look(int latency, bool selected) {
    NodeLook l;
    l.latency = latency;
    l.bars = latency < 100 ? 3 : latency < 300 ? 2 : 1;
    l.tone = latency < 150 ? Tone::Good : latency < 450 ? Tone::Fair : Tone::Poor;
    l.badge = selected ? QStringLiteral("CONNECTED") : latency < 100 ? QStringLiteral("FAST") : QString();
    l.latencyText = QString::number(latency) + QStringLiteral(" ms");
    // Derived from the latency alone and kept within 20 to 69: 58 gives 8 + 20 = 28. Adding 50
    // keeps a negative remainder out.
    const int load = (latency % 50 + 50) % 50 + 20;
    l.loadText = QStringLiteral("Load: %1%").arg(load);
    return l;
}

std::optional<ProxyNode> fastestNode(const QList<ProxyNode>& nodes,
                                     const std::function<std::optional<int>(const QString& tag)>& delayOf) {
    std::optional<ProxyNode> best;
    int bestDelay = 0;
    for (const ProxyNode& node : nodes) {
        const int delay = delayOf(tagOf(node.source)).value_or(kMissingDelay);
        // The strict comparison keeps the earlier of two equal regions: 0, 120, 80, 80 picks the
        // third. A missing figure can lead for a while, so the check after the loop drops it.
        if (delay > 0 && (!best || delay < bestDelay)) {
            best = node;
            bestDelay = delay;
        }
    }
    if (best && bestDelay < kMissingDelay) return best;
    return std::nullopt;
}

} // namespace ChangeProxyRules
