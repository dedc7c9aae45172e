#pragma once

#include <QString>

#include <QCoroTask>

// Feature flags the backend publishes for the clients.
class ServerConfig {
public:
    // True keeps the help centre's download sections hidden; false exactly when the server
    // names a version above the client's own. Records the client's own version under
    // "version" when the server lists the setting. A failed call yields true; malformed data
    // or a version that does not parse raises.
    static QCoro::Task<bool> hideDownloadSections();
    // The same with the client's own version given (the build's version above).
    static QCoro::Task<bool> hideDownloadSections(QString ownVersion);

    static inline const char* const kVersionSetting = "show_client_version_windows";
};
