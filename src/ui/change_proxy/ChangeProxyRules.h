#pragma once

#include "ProxyNode.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// The node page's pure rules: which regions it lists and in what order, how a delay figure
// looks, and which region the automatic switch moves to.
namespace ChangeProxyRules {

// Region code -> heading title, in the order the regions were first seen.
using TitleMap = QList<QPair<QString, QString>>;

// Drops mainland China and orders by the page's own table: ranked regions first by rank,
// then the rest by code text. Regions of equal place keep their order.
QList<ProxyNode> displayOrder(QList<ProxyNode> nodes);

// Adds a heading for every region the map does not know yet; existing titles stay.
void addTitles(TitleMap& titles, const QList<ProxyNode>& nodes);

inline QString tagOf(const QString& code) { return code + QStringLiteral("-auto"); }

// What a missing or zero figure is shown as.
inline constexpr int kUnmeasuredLatency = 58;
// What a missing figure counts as when looking for the fastest region.
inline constexpr int kMissingDelay = 99999;

int shownLatency(std::optional<int> figure);

enum class Tone { Good, Fair, Poor };

struct NodeLook {
    int latency = 0;      // the figure as shown
    int bars = 0;         // lit bars of three
    Tone tone = Tone::Good;
    QString badge;        // "CONNECTED", "FAST" or empty
    QString latencyText;  // "58 ms"
    QString loadText;     // "Load: 28%"
};

NodeLook look(int latency, bool selected);

// The first region with the smallest figure above 0, when it has a figure at all.
// `delayOf` answers the figure of a tag, or nothing when there is none.
std::optional<ProxyNode> fastestNode(const QList<ProxyNode>& nodes,
                                     const std::function<std::optional<int>(const QString& tag)>& delayOf);

} // namespace ChangeProxyRules
