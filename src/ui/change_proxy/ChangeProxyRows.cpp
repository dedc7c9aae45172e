/*
 * Turns titles and nodes into one flat list of heading and node rows, and computes each row's look
 * when the view asks for it. setContent rebuilds the list, while a new tag or new delay figures
 * only announce changed roles, after which data() reads the current values through lookAt and
 * latencyOf. No look is cached, so there is nothing to keep in step with the figures.
 */
#include "ChangeProxyRows.h"

#include "NodeDelays.h"

using namespace ChangeProxyRules;

ChangeProxyRows::ChangeProxyRows(QObject* parent) : QAbstractListModel(parent) {}

void ChangeProxyRows::setDelays(NodeDelays* delays) {
    // Without this, a replaced source would go on triggering refreshes. Null is accepted and
    // leaves the rows with the unmeasured figure.
    if (m_delays) m_delays->disconnect(this);
    m_delays = delays;
    if (m_delays) connect(m_delays, &NodeDelays::changed, this, &ChangeProxyRows::delaysChanged);
    delaysChanged();
}

// Titles set the order of the groups and nodes keep their order within one. A node whose region
// has no title gets no row, so the page adds titles first.
void ChangeProxyRows::setContent(const TitleMap& titles, const QList<ProxyNode>& nodes) {
    beginResetModel();
    m_rows.clear();
    for (const auto& [code, title] : titles) {
        m_rows.append({true, code, title});
        for (const ProxyNode& node : nodes) {
            if (node.source == code) m_rows.append({false, node.source, node.title});
        }
    }
    endResetModel();
}

void ChangeProxyRows::setCurrentTag(const QString& tag) {
    if (tag == m_currentTag) return;
    m_currentTag = tag;
    // The badge is included because "CONNECTED" depends on the selection. An empty model has no
    // valid first index to report.
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole, BadgeRole});
}

void ChangeProxyRows::delaysChanged() {
    if (m_rows.isEmpty()) return;
    Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1),
                       {LatencyRole, BarsRole, ToneRole, BadgeRole, LatencyTextRole, LoadTextRole});
}

// The list is flat, so a valid parent has no children.
int ChangeProxyRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ChangeProxyRows::latencyOf(const QString& code) const {
    const QString tag = tagOf(code);
    if (!m_delays || !m_delays->contains(tag)) return shownLatency(std::nullopt);
    return shownLatency(m_delays->value(tag));
}

// Does not check the row; data() does so before calling. A heading of the current region gets the
// "CONNECTED" badge here too, although its SelectedRole is false.
NodeLook ChangeProxyRows::lookAt(int row) const {
    const Row& r = m_rows.at(row);
    return look(latencyOf(r.code), tagOf(r.code) == m_currentTag);
}

QVariant ChangeProxyRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& r = m_rows.at(index.row());
    // These roles need no delay figure and are answered before any look is computed.
    switch (role) {
    case KindRole: return r.heading ? QStringLiteral("heading") : QStringLiteral("node");
    case CodeRole: return r.code;
    case TitleRole: return r.title;
    case TagRole: return tagOf(r.code);
    case SelectedRole: return !r.heading && tagOf(r.code) == m_currentTag;
    default: break;
    }
    // Headings answer the node roles too, so every delegate gets a value of the right type.
    const NodeLook l = lookAt(index.row());
    switch (role) {
    case LatencyRole: return l.latency;
    case BarsRole: return l.bars;
    case ToneRole: return int(l.tone);
    case BadgeRole: return l.badge;
    case LatencyTextRole: return l.latencyText;
    case LoadTextRole: return l.loadText;
    default: return {};
    }
}

// View delegates bind to these names, so renaming one here means renaming it there.
QHash<int, QByteArray> ChangeProxyRows::roleNames() const {
    return {{KindRole, "kind"},         {CodeRole, "code"},       {TitleRole, "title"},
            {TagRole, "tag"},           {SelectedRole, "selected"}, {LatencyRole, "latency"},
            {BarsRole, "bars"},         {ToneRole, "tone"},       {BadgeRole, "badge"},
            {LatencyTextRole, "latencyText"}, {LoadTextRole, "loadText"}};
}
