// The stand-in account backend for development and tests. Loopback only.
// Usage: quillnet-devbackend [--port N] [--country CC]
//   --port 0 (the default) picks a free port. The first line on stdout is always
//   "listening on http://127.0.0.1:<port>".
//   --country sets the country the geolocation answers report (else QUILLNET_DEV_COUNTRY, else JP).
//   The configuration key is QUILLNET_CONFIG_KEY, else the client's default.
#include "Backend.h"
#include "HttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks one)."), QStringLiteral("N"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("country"), QStringLiteral("Country of the geolocation answers."), QStringLiteral("CC")});
    parser.process(app);

    Backend::Options options;
    const QByteArray envCountry = qgetenv("QUILLNET_DEV_COUNTRY");
    options.country = parser.isSet(QStringLiteral("country")) ? parser.value(QStringLiteral("country")).toUpper()
                      : envCountry.isEmpty()                  ? QStringLiteral("JP")
                                                              : QString::fromUtf8(envCountry).toUpper();
    const QByteArray envKey = qgetenv("QUILLNET_CONFIG_KEY");
    options.configKey = envKey.isEmpty() ? QByteArray(QUILLNET_DEFAULT_CONFIG_KEY) : envKey;
    if (options.configKey.size() != 32) {
        std::fprintf(stderr, "the configuration key must be 32 bytes (AES-256), got %d\n", int(options.configKey.size()));
        return 2;
    }

    bool portOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "bad --port\n");
        return 2;
    }

    std::unique_ptr<Backend> backend;
    HttpServer server([&backend](const HttpRequest& request) { return backend->handle(request); });
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    options.origin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    backend = std::make_unique<Backend>(options);
    std::printf("listening on %s\n", qPrintable(options.origin));
    std::fflush(stdout);
    return app.exec();
}
