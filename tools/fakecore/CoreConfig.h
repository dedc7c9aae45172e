#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The parts of a core configuration this stand-in acts on.
struct CoreConfig {
    struct Inbound {
        QString tag;
        QString listen;
        quint16 port = 0;
        bool setSystemProxy = false;
    };
    struct Controller {
        QString host;
        quint16 port = 0;
        QString secret;
    };
    struct Group {
        QString type; // "selector" or "urltest"
        QStringList members;
        QString selected; // selectors only
    };

    Inbound inbound;
    std::optional<Controller> controller;
    QStringList outboundOrder;
    QHash<QString, QJsonObject> outbounds; // by tag
    QHash<QString, Group> groups;          // by tag

    // Reads and checks the file; on failure `error` holds the reason the core gives.
    static std::optional<CoreConfig> load(const QString& path, QString* error);

    // The measured delay of an outbound: its test-only "x_delay_ms", or for a group without
    // one the figure of what the group would use (a selector's choice, an urltest's fastest).
    std::optional<int> delayOf(const QString& tag, int depth = 0) const;
};
