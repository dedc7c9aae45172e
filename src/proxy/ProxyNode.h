#pragma once

#include <QMetaType>
#include <QString>

// One selectable region of the node list. The outbound that selects it is source + "-auto".
struct ProxyNode {
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString source MEMBER source)
public:
    int id = 0;     // 1-based position in the ordered tag list it was made from
    QString title;  // display name of the region, or the code when it has none
    QString source; // the region code, e.g. "HK"

    bool operator==(const ProxyNode&) const = default;
};
Q_DECLARE_METATYPE(ProxyNode)
