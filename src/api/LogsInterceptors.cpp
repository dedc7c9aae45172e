#include "LogsInterceptors.h"

#include "DeviceUtil.h"
#include "HttpUtils.h"
#include "JsonText.h"
#include "Logger.h"
#include "Overlay.h"
#include "RecordJson.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"

namespace {
QString headersForLog(const RequestOptions& options) {
    Json headers = Json::object();
    for (const auto& [name, value] : options.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0) continue;
        headers[name.toStdString()] = value.toStdString();
    }
    return toQString(headers.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Qt drops a header whose value is a null byte array; an empty identifier must still be sent.
QByteArray headerValue(const QString& text) {
    QByteArray value = text.toUtf8();
    if (value.isNull()) value = QByteArray("");
    return value;
}
} // namespace

LogsInterceptors::SessionHooks& LogsInterceptors::sessionHooks() {
    static SessionHooks hooks;
    return hooks;
}

void LogsInterceptors::setSessionHooks(SessionHooks hooks) { sessionHooks() = std::move(hooks); }

QString LogsInterceptors::currentToken() { return sessionHooks().currentToken ? sessionHooks().currentToken() : QString(); }

bool LogsInterceptors::isSignOutCall(const QString& path) { return path.startsWith(QLatin1String("/v1/auth/logout/")); }

void LogsInterceptors::onRequest(RequestOptions& options) {
    Log::debug(QStringLiteral("请求baseUrl：%1 \n请求url：%2 \n请求method: %3")
                   .arg(options.baseUrl, options.path, QString::fromLatin1(options.method)));
    if (options.body) Log::debug(QStringLiteral("请求参数: ") + RecordJson::forLog(*options.body));

    if (const QString token = currentToken(); !token.isEmpty()) options.setHeader("Authorization", token.toUtf8());
    const QString version = SpUtil::getData<QString>(QStringLiteral("version"), QString());
    if (!version.isEmpty()) options.setHeader("X-CLIENT-VERSION", version.toUtf8());
    options.setHeader("X-Device-Id", headerValue(DeviceUtil::getDeviceIdFromCache()));
    const QString language = SpUtil::getData<QString>(QStringLiteral("lan"), QString());
    if (!language.isEmpty()) {
        options.setHeader("Content-Language", language.toUtf8());
        options.setHeader("Cookie", QStringLiteral("i18n=%1; dark_mode=1").arg(language).toUtf8());
    }
    Log::debug(QStringLiteral("请求头: ") + headersForLog(options));
}

BaseResponse LogsInterceptors::readEnvelope(const QByteArray& body) {
    const Json json = JsonText::parse(std::string_view(body.constData(), size_t(body.size()))); // throws on non-JSON
    return BaseResponse::fromJson(json);
}

BaseResponse LogsInterceptors::onResponse(const RequestOptions& options, BaseResponse response) {
    ServiceRegistry::find<Overlay>()->dismissLoading();
    // A sign-in reply carries the session token: mask it before any line can show it.
    if (response.data.is_object()) {
        if (auto it = response.data.find("token"); it != response.data.end() && it->is_string())
            Log::registerSecret(toQString(it->get<std::string>()));
    }
    if (response.code == kDeviceLimitCode) {
        Log::warning(QStringLiteral("登录设备超出指定数量，强制下线: ") + response.toString());
        // Only a reply to a request made under the current session can end it: a late reply of
        // a session that was already replaced must not sign the new one out.
        const QByteArray sentToken = options.header("Authorization");
        if (sessionHooks().forcedSignOut && !isSignOutCall(options.path) && !sentToken.isEmpty() &&
            sentToken == currentToken().toUtf8())
            sessionHooks().forcedSignOut(); // runs beside the caller, who still gets the 1507 envelope
    }
    return response;
}

void LogsInterceptors::onError(const RequestOptions& options, const HttpFailure& failure) {
    Q_UNUSED(options);
    ServiceRegistry::find<Overlay>()->dismissLoading();
    Log::warning(QStringLiteral("请求异常: %1 \n请求异常信息: %2").arg(failure.toString(), failure.message));
    if (failure.kind == HttpFailure::Kind::Timeout)
        showToast(QStringLiteral("Network error, please try again"), Overlay::Error);
}
