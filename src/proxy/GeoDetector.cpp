/*
 * Finds the public IP's country by asking web services in turn until one gives a usable answer.
 * detect() tries the stored entry through cached(), then calls ask() for each service in kOrder;
 * ask() fetches the body and parseAnswer() brings the differing formats to one GeoInfo. The first
 * valid result is stored as JSON, which later cached() calls read back. A failed request or
 * unusable body becomes an empty optional, so one bad service merely moves the loop on.
 */
#include "GeoDetector.h"

#include "AppSettings.h"
#include "HttpExchange.h"
#include "JsonText.h"
#include "Logger.h"
#include "SpUtil.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// The order of asking: a later service is contacted only when all those before it gave nothing
// valid, and one left out of this list is not asked by detect().
constexpr GeoDetector::Service kOrder[] = {GeoDetector::Service::Ipapi, GeoDetector::Service::IpApi,
                                           GeoDetector::Service::IpInfo, GeoDetector::Service::CloudflareTrace};

QString serviceName(GeoDetector::Service service) {
    switch (service) {
    case GeoDetector::Service::Ipapi: return QStringLiteral("ipapi");
    case GeoDetector::Service::IpApi: return QStringLiteral("ip-api");
    case GeoDetector::Service::IpInfo: return QStringLiteral("ipinfo");
    case GeoDetector::Service::CloudflareTrace: return QStringLiteral("cloudflare");
    }
    return {};
}

// The member names each JSON service uses for ip, country and operator.
struct JsonFields {
    const char* ip;
    const char* country;
    const char* isp;
};

// Ipapi and IpInfo share the second set of names. CloudflareTrace does not reach this function,
// since parseAnswer() handles its plain text beforehand.
JsonFields fieldsOf(GeoDetector::Service service) {
    if (service == GeoDetector::Service::IpApi) return {"query", "countryCode", "isp"};
    return {"ip", "country", "org"};
}

} // namespace

QNetworkAccessManager* GeoDetector::network() {
    // The application object owns the manager and deletes it. QPointer turns null at that moment,
    // so a later call makes a new manager instead of using a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

QString GeoDetector::requestUrl(Service service) {
    switch (service) {
    case Service::Ipapi: return AppSettings::geoIpapi() + QStringLiteral("/json");
    case Service::IpApi: return AppSettings::geoIpapiCom() + QStringLiteral("/json");
    case Service::IpInfo: return AppSettings::geoIpinfo() + QStringLiteral("/json");
    case Service::CloudflareTrace: return AppSettings::geoCfTrace() + QStringLiteral("/cdn-cgi/trace");
    }
    return {};
}

GeoInfo GeoDetector::parseTrace(const QByteArray& body) {
    QHash<QString, QString> values;
    for (const QByteArray& line : body.split('\n')) {
        const QList<QByteArray> parts = line.split('=');
        // Only lines with exactly one "=" count: "loc=DE" gives the pair loc and DE, while an
        // empty line (one part) or "a=b=c" (three parts) is skipped.
        if (parts.size() != 2) continue;
        values.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    }
    // A missing key gives an empty field here rather than a failure; detect() later turns such a
    // result down through isValid().
    return GeoInfo{values.value(QStringLiteral("ip")), values.value(QStringLiteral("loc")), QStringLiteral("Cloudflare")};
}

std::optional<GeoInfo> GeoDetector::parseAnswer(Service service, const QByteArray& body) {
    if (service == Service::CloudflareTrace) return parseTrace(body);
    const Json json = JsonText::parseOrDiscard(std::string_view(body.constData(), size_t(body.size())));
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const JsonFields fields = fieldsOf(service);
    // Rename the service's members to the GeoInfo keys and let GeoInfo read them.
    Json renamed = Json::object();
    // For IpApi, "query" becomes "ip", while "countryCode" and "isp" keep their names. A member
    // the service left out is not added, and GeoInfo reads it as empty.
    for (auto [from, to] : {std::pair{fields.ip, "ip"}, {fields.country, "countryCode"}, {fields.isp, "isp"}}) {
        auto it = json.find(from);
        if (it != json.end()) renamed[to] = *it;
    }
    try {
        return GeoInfo::fromJson(renamed);
    } catch (const std::exception&) {
        // Reached when a member has a type other than text, for example a numeric country; the
        // body then counts as unusable.
        return std::nullopt;
    }
}

std::optional<GeoInfo> GeoDetector::cached() {
    const QString text = SpUtil::getData<QString>(kCacheKey, QString());
    if (text.isEmpty()) return std::nullopt;
    try {
        GeoInfo info = GeoInfo::fromJson(JsonText::parse(text.toStdString()));
        // An entry can parse well and still lack the IP or the country; it is then treated like no
        // entry.
        if (info.isValid()) return info;
        Log::debug(QStringLiteral("geo cache entry is not valid; asking the services"));
    } catch (const std::exception& e) {
        // The broken entry stays until a good answer replaces it.
        Log::warning(QStringLiteral("geo cache entry unreadable: ") + Log::describe(e));
    }
    return std::nullopt;
}

QCoro::Task<std::optional<GeoInfo>> GeoDetector::ask(Service service) {
    QNetworkRequest request{QUrl(requestUrl(service))};
    // The limit covers the whole exchange, not just a silent connection.
    HttpTimeouts limits;
    limits.totalMs = Timing::kGeoAttempt;
    const HttpResult reply = co_await HttpExchange::finish(network()->get(request), limits);
    if (reply.error != QNetworkReply::NoError) {
        Log::debug(QStringLiteral("geo %1 failed: %2").arg(serviceName(service), reply.errorText));
        co_return std::nullopt;
    }
    co_return parseAnswer(service, reply.body);
}

QCoro::Task<GeoInfo> GeoDetector::detect() {
    try {
        if (auto info = cached()) co_return *info;
        for (Service service : kOrder) {
            const std::optional<GeoInfo> info = co_await ask(service);
            // A request that succeeds can still carry no country, for instance an error object in
            // JSON, so validity is checked besides presence.
            if (!info || !info->isValid()) continue;
            // The stored text has to stay in the form cached() parses: toJson() here and
            // fromJson() there must use the same keys.
            const std::string json = info->toJson().dump();
            co_await SpUtil::setData(kCacheKey, QString::fromStdString(json));
            Log::info(QStringLiteral("geo from %1: country %2").arg(serviceName(service), info->countryCode));
            co_return *info;
        }
        Log::warning(QStringLiteral("geo: no service answered"));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("geo detection failed: ") + Log::describe(e));
    }
    // Reached when no service gave a valid answer or something threw. The empty result fails
    // isValid(), which lets a caller tell it from a real one.
    co_return GeoInfo{};
}
