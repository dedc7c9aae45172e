/*
 * Tells whether the user's Windows proxy points at a given host and port, and switches it off only
 * in that case. Both public coroutines go through pointsAt(), which reads the setting afresh on
 * each call, and putBack() runs only after a match, so a proxy set to another address is left
 * alone. Neither coroutine awaits anything, so each runs through without suspending.
 */
#include "Platform.h"

#include "Logger.h"

#include <QStringList>

#include <windows.h>
#include <wininet.h>

// The per-user WinINet proxy setting (Internet Options, LAN), as the core sets it with
// "set_system_proxy": a manual proxy switched on, whose server is "host:port", or a list of
// "scheme=host:port" entries. Read and written through the documented per-connection options.
namespace {

struct Setting {
    DWORD flags = 0;
    QString server;
};

std::optional<Setting> readSetting() {
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    INTERNET_PER_CONN_OPTION_LISTW list{};
    list.dwSize = sizeof list;
    list.pszConnection = nullptr; // the LAN setting
    list.dwOptionCount = 2;
    list.pOptions = options;
    DWORD size = sizeof list;
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
        Log::warning(QStringLiteral("desktop proxy (Windows): cannot read the setting (error %1)").arg(GetLastError()));
        return std::nullopt;
    }
    Setting setting;
    setting.flags = options[0].Value.dwValue;
    // WinINet allocates this string and leaves it to the caller, so it is copied first and then
    // released with GlobalFree.
    if (options[1].Value.pszValue) {
        setting.server = QString::fromWCharArray(options[1].Value.pszValue);
        GlobalFree(options[1].Value.pszValue);
    }
    return setting;
}

bool pointsAt(const QString& host, quint16 port) {
    const std::optional<Setting> setting = readSetting();
    if (!setting) return false;
    // The flags are a bit set in which a manual proxy can stand beside direct access, hence the
    // bit test rather than a comparison. The server text can outlive a switched-off proxy, so it
    // counts only when this bit is set.
    if (!(setting->flags & PROXY_TYPE_PROXY)) {
        Log::info(QStringLiteral("desktop proxy (Windows): no manual proxy"));
        return false;
    }
    const QString address = host + QLatin1Char(':') + QString::number(port);
    // The match is on exact text. For localhost and 2080, both "localhost:2080" and
    // "http=localhost:2080;https=localhost:2080" match, while a list holding only
    // "socks=localhost:2080" does not.
    bool ours = setting->server == address;
    for (const QString& entry : setting->server.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ours = ours || entry == QStringLiteral("http=") + address;
    Log::info(QStringLiteral("desktop proxy (Windows): manual, proxy server %1%2").arg(setting->server, ours ? QString() : QStringLiteral(", not ours")));
    return ours;
}

// Direct connections again, and running programs told to read the setting anew.
bool putBack() {
    INTERNET_PER_CONN_OPTIONW option{};
    // Only the flags are written; the stored server text is not touched.
    option.dwOption = INTERNET_PER_CONN_FLAGS;
    option.Value.dwValue = PROXY_TYPE_DIRECT;
    INTERNET_PER_CONN_OPTION_LISTW list{};
    list.dwSize = sizeof list;
    list.pszConnection = nullptr;
    list.dwOptionCount = 1;
    list.pOptions = &option;
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof list)) return false;
    // The setting is already stored here, so the results of the two notifications do not change
    // the answer.
    InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
    InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
    return true;
}

} // namespace

namespace Platform {

QCoro::Task<bool> desktopProxyPointsAt(QString host, quint16 port) { co_return pointsAt(host, port); }

QCoro::Task<bool> putDesktopProxyBack(QString host, quint16 port) {
    // A setting that cannot be read also ends here, so false means not ours, unreadable or,
    // further down, not written.
    if (!pointsAt(host, port)) co_return false;
    Log::info(QStringLiteral("desktop proxy (Windows): points at %1:%2; switching it off").arg(host).arg(port));
    const bool done = putBack();
    if (done) Log::info(QStringLiteral("desktop proxy (Windows): switched off"));
    else Log::warning(QStringLiteral("desktop proxy (Windows): could not be switched off (error %1)").arg(GetLastError()));
    co_return done;
}

} // namespace Platform
