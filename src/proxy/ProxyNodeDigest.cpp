// The pure steps of the controller: normalising a decrypted configuration and digesting it into
// the node list. Nothing here touches shared state, so it runs on any thread.
#include "ProxyNodeController.h"

#include "CoreService.h"
#include "CryptoUtils.h"
#include "JsonText.h"
#include "Logger.h"
#include "RegionTables.h"

#include <QRegularExpression>

#include <algorithm>
#include <string_view>

namespace {

// The text form of a JSON value: a string as itself, anything else as its JSON text.
QString textForm(const Json& value) {
    if (value.is_string()) return toQString(value.get_ref<const std::string&>());
    return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool selectorParts(int depth, Json::parse_event_t event, Json& parsed) {
    if (event != Json::parse_event_t::key) return true;
    if (depth == 1) return parsed == "outbounds";
    if (depth == 3) return parsed == "type" || parsed == "tag" || parsed == "outbounds";
    return true;
}

QList<Json> extractByWalk(const QString& configText) {
    QList<Json> result;
    try {
        const QByteArray utf8 = configText.toUtf8();
        // A cached text comes from the disk, where anything may have been put.
        if (JsonText::nestsDeeperThan(std::string_view(utf8.constData(), size_t(utf8.size())), JsonText::kMaxDepth)) throw JsonText::TooDeep();
        // Only the outbounds' type, tag and member list matter here; skipping the rest while
        // parsing halves the cost on large configurations without changing what is found.
        const Json doc = Json::parse(utf8.constData(), utf8.constData() + utf8.size(), selectorParts);
        if (doc.is_object()) {
            auto outbounds = doc.find("outbounds");
            if (outbounds != doc.end() && outbounds->is_array()) {
                for (const Json& element : *outbounds) {
                    if (!element.is_object()) continue;
                    auto type = element.find("type");
                    if (textForm(type == element.end() ? Json() : *type) != QLatin1String("selector")) continue;
                    auto tag = element.find("tag");
                    if (textForm(tag == element.end() ? Json() : *tag) != CoreService::kSelectorGroup) continue;
                    auto members = element.find("outbounds");
                    if (members != element.end() && members->is_array())
                        result = QList<Json>(members->begin(), members->end());
                    break;
                }
            }
        }
        Log::debug(QStringLiteral("extract json outs count: %1").arg(result.size()));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("extract json error: ") + Log::describe(e));
    }
    return result;
}

QList<Json> extractByPattern(const QString& configText) {
    // Built per call, not shared: the digest runs on pool threads, and this path is rare.
    const QRegularExpression selector(
        QStringLiteral(R"re("type"\s*:\s*"selector".*?"tag"\s*:\s*"select".*?"outbounds"\s*:\s*\[(.*?)\])re"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression quoted(QStringLiteral(R"re("([^"]+)")re"));
    QList<Json> result;
    const QRegularExpressionMatch match = selector.match(configText);
    if (!match.hasMatch()) {
        Log::warning(QStringLiteral("extract regex: no select selector found"));
        return result;
    }
    const QString members = match.captured(1);
    for (auto it = quoted.globalMatch(members); it.hasNext();) result.append(toStd(it.next().captured(1)));
    Log::debug(QStringLiteral("extract regex outs count: %1").arg(result.size()));
    return result;
}

QString joined(const QStringList& tags) { return tags.join(QLatin1Char(',')); }

} // namespace

// Raises ConfigError as well for a document that is not an object or nests too deep.
QString ProxyNodeController::normalisePlain(const QByteArray& plain) {
    Json doc;
    try {
        doc = JsonText::parse(std::string_view(plain.constData(), size_t(plain.size())));
    } catch (const JsonText::TooDeep& e) {
        throw ConfigError(std::string("decrypted configuration refused: ") + e.what());
    } catch (const Json::parse_error&) {
        // Malformed UTF-8 reads as U+FFFD rather than failing; a text that is still not JSON
        // after that repair is rejected.
        const QByteArray repaired = QString::fromUtf8(plain).toUtf8();
        try {
            doc = Json::parse(repaired.constData(), repaired.constData() + repaired.size());
        } catch (const Json::exception& e) {
            throw ConfigError(std::string("decrypted configuration is not JSON: ") + e.what());
        }
    }
    // The core reads an object and nothing else; anything else must not replace a cached
    // configuration that works.
    if (!doc.is_object()) throw ConfigError("decrypted configuration is not a JSON object");
    // Compact, members in received order, non-ASCII written as itself.
    std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    doc = Json();
    // A plain text replacement over the whole document, by design not limited to one member:
    // the control port moves to the one the client talks to.
    static constexpr std::string_view from = "13564";
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + from.size()))
        text[at] = '3';
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString ProxyNodeController::normaliseConfig(const QByteArray& encryptedBase64, const QByteArray& ivBase64,
                                             const QByteArray& key) {
    const QByteArray plain = CryptoUtils::decryptAESBytes(encryptedBase64, ivBase64, key);
    Log::debug(QStringLiteral("decrypt length: %1").arg(plain.size()));
    return normalisePlain(plain);
}

QList<Json> ProxyNodeController::extractSelectOutbounds(const QString& configText) {
    QList<Json> result = extractByWalk(configText);
    if (!result.isEmpty()) return result;
    return extractByPattern(configText);
}

QStringList ProxyNodeController::filterRegionOutbounds(const QList<Json>& values) {
    QStringList tags;
    for (const Json& value : values) {
        const QString tag = textForm(value);
        if (tag.isEmpty()) continue;
        if (tag.toUpper().startsWith(QLatin1String("ALL-"))) continue;
        if (tag.contains(QLatin1Char('-'))) tags.append(tag);
    }
    return tags;
}

QStringList& ProxyNodeController::sortRegions(QStringList& tags) {
    std::stable_sort(tags.begin(), tags.end(), [](const QString& a, const QString& b) {
        const QString codeA = RegionTables::codeOf(a);
        const QString codeB = RegionTables::codeOf(b);
        const auto rankA = RegionTables::rank(codeA);
        const auto rankB = RegionTables::rank(codeB);
        if (rankA && rankB) return *rankA < *rankB;
        if (rankA || rankB) return rankA.has_value();
        return codeA < codeB;
    });
    return tags;
}

QStringList ProxyNodeController::fallbackRegionOutbounds() { return RegionTables::fallbackOutbounds(); }

QList<ProxyNode> ProxyNodeController::digest(const QString& configText) {
    const QList<Json> values = extractSelectOutbounds(configText);
    Log::debug(QStringLiteral("raw outs count: %1").arg(values.size()));
    QStringList tags = filterRegionOutbounds(values);
    Log::debug(QStringLiteral("filtered outs: ") + joined(tags));
    sortRegions(tags);
    if (tags.isEmpty()) {
        tags = fallbackRegionOutbounds();
        Log::warning(QStringLiteral("use fallback outbounds: ") + joined(tags));
    }
    Log::debug(QStringLiteral("sorted outs: ") + joined(tags));
    QList<ProxyNode> nodes;
    nodes.reserve(tags.size());
    int id = 1;
    for (const QString& tag : tags) {
        const QString code = RegionTables::codeOf(tag);
        nodes.append(ProxyNode{id++, RegionTables::displayName(code), code});
    }
    return nodes;
}
