#pragma once

#include "ChangeProxyRules.h"

#include <QAbstractListModel>
#include <QPointer>

class NodeDelays;

// The region list of the node page as the view draws it: a heading row per region, followed
// by that region's node rows. Node rows carry their look (bars, tone, badge, texts) computed
// from the live delay figures and refresh in place whenever the figures change.
class ChangeProxyRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "heading" or "node"
        CodeRole,
        TitleRole,
        TagRole,
        SelectedRole,
        LatencyRole,
        BarsRole,
        ToneRole, // 0 good, 1 fair, 2 poor
        BadgeRole,
        LatencyTextRole,
        LoadTextRole,
    };

    explicit ChangeProxyRows(QObject* parent = nullptr);

    void setDelays(NodeDelays* delays);
    void setContent(const ChangeProxyRules::TitleMap& titles, const QList<ProxyNode>& nodes);
    void setCurrentTag(const QString& tag);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The look of the node row at `row` (for tests and the view alike).
    ChangeProxyRules::NodeLook lookAt(int row) const;
    int latencyOf(const QString& code) const;

private:
    struct Row {
        bool heading = false;
        QString code;
        QString title;
    };
    void delaysChanged();

    QList<Row> m_rows;
    QString m_currentTag;
    QPointer<NodeDelays> m_delays;
};
