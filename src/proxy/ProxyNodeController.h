#pragma once

#include "Json.h"
#include "ProxyNode.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <stdexcept>

// Fetches the encrypted core configuration, decrypts, normalises and caches it per region
// class, and turns it into the list of selectable regions.
class ProxyNodeController : public QObject {
    Q_OBJECT
public:
    // Raised when the backend's configuration data cannot be used (wrong shape, not JSON).
    class ConfigError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit ProxyNodeController(QObject* parent = nullptr);

    // Fetches the configuration of the current region class, so the cache is warm by the time
    // anyone asks. Start-up runs it once the session exists; failures only go to the log.
    QCoro::Task<> warmUp();

    // A freshly fetched configuration, normalised and cached; "" when the backend refuses.
    // Raises when the answer cannot be decrypted or parsed, or the cache write fails.
    QCoro::Task<QString> generatorGlobalPerConfigV2();

    // The node list from the cached configuration (fetched when the slot is empty). Up to four
    // attempts; a failure shows one toast and yields an empty list, leaving proxyList as it was.
    QCoro::Task<QList<ProxyNode>> fetchProxyInfoV2(int retryCount = 0);

    QList<ProxyNode> proxyList() const { return m_proxyList; }

    // The pure steps below touch no shared state and run on any thread.

    // Decrypts the backend's answer and re-encodes it compactly (member order and non-ASCII
    // text kept), with every "13564" turned into "33564", the client's control port.
    static QString normaliseConfig(const QByteArray& encryptedBase64, const QByteArray& ivBase64,
                                   const QByteArray& key);
    // The same for decrypted bytes; malformed UTF-8 reads as U+FFFD. Raises ConfigError when
    // the text is not JSON.
    static QString normalisePlain(const QByteArray& plain);

    // The member list of the selector tagged "select"; a pattern search over the raw text when
    // the JSON walk finds nothing. Never raises.
    static QList<Json> extractSelectOutbounds(const QString& configText);
    static QStringList filterRegionOutbounds(const QList<Json>& values);
    static QStringList& sortRegions(QStringList& tags);
    static QStringList fallbackRegionOutbounds();
    // Configuration text to the ordered node list; never empty.
    static QList<ProxyNode> digest(const QString& configText);

private:

    QList<ProxyNode> m_proxyList;
};
