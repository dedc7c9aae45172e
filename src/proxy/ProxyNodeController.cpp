/*
 * Turns the backend's encrypted configuration into the node list, with a per-region-class cache in
 * between. fetchProxyInfoV2 reads the cache slot and calls generatorGlobalPerConfigV2 only when
 * that slot is empty; the latter requests, decrypts, normalises and stores a new text. Both the
 * decryption and the digest run off the interface thread on copied data, and m_proxyList is
 * assigned only after a digest has succeeded. An empty text means the backend refused, while other
 * failures travel as exceptions.
 */
#include "ProxyNodeController.h"

#include "AppSettings.h"
#include "Async.h"
#include "CacheUtils.h"
#include "Logger.h"
#include "OffThread.h"
#include "Overlay.h"
#include "ProxyRequest.h"
#include "RegionDecision.h"
#include "SpUtil.h"
#include "StorageError.h"
#include "Timing.h"

namespace {

// The bytes as received: megabytes of Base64, so no detour through a QString.
QByteArray requireText(const Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || !it->is_string())
        throw ProxyNodeController::ConfigError(std::string("config data member missing or not text: ") + key);
    // Copies the bytes, so the result does not depend on the response staying alive.
    return QByteArray::fromStdString(it->get_ref<const std::string&>());
}

} // namespace

ProxyNodeController::ProxyNodeController(QObject* parent) : QObject(parent) {}

// Nothing escapes from here: a refusal arrives as an empty text and an exception is caught, so
// start-up goes on either way.
QCoro::Task<> ProxyNodeController::warmUp() {
    try {
        const QString config = co_await generatorGlobalPerConfigV2();
        Log::debug(QStringLiteral("config warm-up: %1").arg(config.isEmpty() ? QStringLiteral("no configuration")
                                                                              : QStringLiteral("cached")));
    } catch (const std::exception& e) {
        Log::warning(QStringLiteral("config warm-up failed: ") + Log::describe(e));
    }
}

QCoro::Task<QString> ProxyNodeController::generatorGlobalPerConfigV2() {
    const bool isFromCN = co_await RegionDecision::isFromCN();
    Json body = Json::object();
    body["is_from_cn"] = isFromCN;
    body["platform"] = "macos";
    body["is_list_mode"] = false;
    const BaseResponse response = co_await ProxyRequest::getConfigs(body);
    if (response.code != 0) {
        Log::debug(QStringLiteral("get configs refused: code %1 %2").arg(QString::number(response.code), response.message));
        co_return QString();
    }
    // Checked before requireText so that a wrong overall shape gets its own message instead of
    // being reported as a missing "encrypted" member.
    if (!response.data.is_object()) throw ConfigError("config data is not an object");
    const QByteArray encrypted = requireText(response.data, "encrypted");
    const QByteArray iv = requireText(response.data, "iv");
    const QByteArray key = AppSettings::configKey().toUtf8();
    // Decrypting and re-encoding a large document costs more than a frame: keep it off the
    // interface thread.
    const QString text = co_await Async::runOffThread([encrypted, iv, key] { return normaliseConfig(encrypted, iv, key); });
    // Uses the isFromCN value that was sent in the request, so the text lands in the slot of the
    // class it was fetched for. A failed write raises, so the caller gets no text that was not
    // cached.
    if (!co_await CacheUtils::setCurrentConfig(isFromCN, text))
        throw StorageError(QStringLiteral("the configuration cache could not be written to %1").arg(SpUtil::storePath()).toStdString());
    co_return text;
}

QCoro::Task<QList<ProxyNode>> ProxyNodeController::fetchProxyInfoV2(int retryCount) {
    // The count starts at retryCount and the last attempt is number 3: 0 gives four attempts, 2
    // gives two, and 3 or more gives one.
    for (int attempt = retryCount;; ++attempt) {
        try {
            const bool isFromCN = co_await RegionDecision::isFromCN();
            QString text = CacheUtils::getCurrentConfig(isFromCN);
            if (text.isEmpty()) text = co_await generatorGlobalPerConfigV2();
            // A refusal is final: it ends the call here with its own toast and uses up no further
            // attempts.
            if (text.isEmpty()) {
                showToast(QStringLiteral("Start Failed, Try Again"), Overlay::Error);
                co_return QList<ProxyNode>();
            }
            Log::debug(QStringLiteral("config length: %1").arg(text.size()));
            QList<ProxyNode> nodes = co_await Async::runOffThread([text] { return digest(text); });
            // digest never returns an empty list, so an empty result from this method means
            // failure, and the previous m_proxyList is still in place then.
            m_proxyList = nodes;
            Log::debug(QStringLiteral("proxyList size: %1").arg(nodes.size()));
            co_return nodes;
        } catch (const std::exception& e) {
            Log::warning(QStringLiteral("fetch proxy info attempt %1 failed: %2").arg(attempt).arg(Log::describe(e)));
            if (attempt >= 3) {
                showToast(QStringLiteral("Net Error, Try Again"), Overlay::Error);
                co_return QList<ProxyNode>();
            }
        }
        // Stands after the handler because C++ does not allow co_await inside a catch block.
        co_await Async::sleep(Timing::kConfigRetryGap);
    }
}
