/*
 * Turns a JSON core configuration into the values the program acts on, and answers delay questions
 * from them. load() works in a fixed order, first the mixed inbound, then the optional controller,
 * then the outbounds, and stops at the first failure with its reason in `error`. Selector and
 * urltest entries are kept twice, as raw outbounds and as groups, because delayOf() looks for a
 * figure on the raw entry before it follows the group to its members.
 */
#include "CoreConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// An empty result means either that no controller is configured or that its address is bad. A
// filled `error` is what tells the two apart, so the caller has to check it and not just the
// result.
std::optional<CoreConfig::Controller> parseController(const QJsonObject& root, QString* error) {
    const QJsonObject api = root.value(QStringLiteral("experimental")).toObject().value(QStringLiteral("clash_api")).toObject();
    const QString address = api.value(QStringLiteral("external_controller")).toString();
    if (address.isEmpty()) return std::nullopt;
    // Splitting at the last colon keeps an IPv6 host whole: "[::1]:9090" gives port 9090 and the
    // host "[::1]", which loses its brackets below.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = colon < 0 ? 0 : address.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        *error = QStringLiteral("parse external_controller: invalid address %1").arg(address);
        return std::nullopt;
    }
    CoreConfig::Controller c;
    c.host = address.left(colon);
    if (c.host.startsWith(QLatin1Char('[')) && c.host.endsWith(QLatin1Char(']'))) c.host = c.host.mid(1, c.host.size() - 2);
    c.port = quint16(port);
    c.secret = api.value(QStringLiteral("secret")).toString();
    return c;
}

} // namespace

std::optional<CoreConfig> CoreConfig::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("read config at %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("decode config at %1: %2")
                     .arg(path, doc.isNull() ? parseError.errorString() : QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    CoreConfig config;

    bool haveInbound = false;
    for (const QJsonValue& v : root.value(QStringLiteral("inbounds")).toArray()) {
        const QJsonObject in = v.toObject();
        if (in.value(QStringLiteral("type")).toString() != QStringLiteral("mixed")) continue;
        const int port = in.value(QStringLiteral("listen_port")).toInt(-1);
        const QString listen = in.value(QStringLiteral("listen")).toString();
        // An unusable mixed entry is passed over, not refused, so a later one can still serve; the
        // first usable one wins.
        if (listen.isEmpty() || port <= 0 || port > 65535) continue;
        config.inbound = {in.value(QStringLiteral("tag")).toString(QStringLiteral("mixed")), listen, quint16(port),
                          in.value(QStringLiteral("set_system_proxy")).toBool()};
        haveInbound = true;
        break;
    }
    if (!haveInbound) {
        *error = QStringLiteral("initialize inbound: this core needs a \"mixed\" inbound with listen and listen_port");
        return std::nullopt;
    }

    QString controllerError;
    config.controller = parseController(root, &controllerError);
    if (!controllerError.isEmpty()) {
        *error = controllerError;
        return std::nullopt;
    }

    for (const QJsonValue& v : root.value(QStringLiteral("outbounds")).toArray()) {
        const QJsonObject out = v.toObject();
        const QString tag = out.value(QStringLiteral("tag")).toString();
        if (tag.isEmpty()) continue;
        config.outboundOrder << tag;
        config.outbounds.insert(tag, out);
        const QString type = out.value(QStringLiteral("type")).toString();
        if (type != QStringLiteral("selector") && type != QStringLiteral("urltest")) continue;
        Group group;
        group.type = type;
        for (const QJsonValue& m : out.value(QStringLiteral("outbounds")).toArray()) group.members << m.toString();
        if (type == QStringLiteral("selector")) {
            const QString preferred = out.value(QStringLiteral("default")).toString();
            // A default that is not among the members gives way to the first member. Without
            // members value(0) is an empty string, for which delayOf() finds nothing, since empty
            // tags are not stored.
            group.selected = group.members.contains(preferred) ? preferred : group.members.value(0);
        }
        config.groups.insert(tag, group);
    }
    return config;
}

std::optional<int> CoreConfig::delayOf(const QString& tag, int depth) const {
    // Groups may name each other in a circle; this bound ends the recursion, as a call at depth 9
    // returns nothing.
    if (depth > 8 || !outbounds.contains(tag)) return std::nullopt;
    const QJsonValue own = outbounds.value(tag).value(QStringLiteral("x_delay_ms"));
    if (own.isDouble()) return own.toInt();
    const auto group = groups.constFind(tag);
    if (group == groups.constEnd()) return std::nullopt;
    if (group->type == QStringLiteral("selector")) return delayOf(group->selected, depth + 1);
    std::optional<int> best;
    for (const QString& member : group->members) {
        const auto d = delayOf(member, depth + 1);
        // Members without a figure are left out: 120, none and 80 give 80, and no figures at all
        // leave the result empty.
        if (d && (!best || *d < *best)) best = d;
    }
    return best;
}
