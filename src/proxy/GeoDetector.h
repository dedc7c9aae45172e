#pragma once

#include "GeoInfo.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

// Finds the country of the public IP through public geolocation services and keeps the first
// good answer for good under "cached_geo_info".
class GeoDetector {
public:
    // The cached answer when it is valid, else the services one after another (each attempt
    // limited to Timing::kGeoAttempt over the whole request). Never raises; when nothing could
    // be found every field is empty and nothing is cached.
    static QCoro::Task<GeoInfo> detect();

    enum class Service { Ipapi, IpApi, IpInfo, CloudflareTrace };
    static QString requestUrl(Service service);

    // How each service's body is read; std::nullopt when the body has the wrong shape.
    static std::optional<GeoInfo> parseAnswer(Service service, const QByteArray& body);
    static GeoInfo parseTrace(const QByteArray& body);

    static inline const QString kCacheKey = QStringLiteral("cached_geo_info");

private:
    // A client of its own: no base address, no default headers, no interceptor.
    static QNetworkAccessManager* network();
    static std::optional<GeoInfo> cached();
    static QCoro::Task<std::optional<GeoInfo>> ask(Service service);
};
