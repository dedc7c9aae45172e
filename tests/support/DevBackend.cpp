/*
 * Starts the backend process, learns its port from the first line it prints, and turns each helper
 * into a blocking HTTP request to that port. Helpers go through call(), which runs the send()
 * coroutine to its end; those that change or query the backend's behaviour use routes under
 * /__test. The constructor must have read the port before an address can be built, and it throws
 * if that fails. Standard output is shared: the constructor takes the first line and output()
 * collects the rest.
 */
#include "DevBackend.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <QCoroNetworkReply>

#include <stdexcept>

#include <csignal>
#include <sys/prctl.h>

namespace TestSupport {

namespace {
// The parameters are taken by value because the coroutine is suspended while the request runs, and
// its frame must own what it still uses.
QCoro::Task<DevBackend::Reply> send(QByteArray method, QUrl url, QByteArray body,
                                    QList<QPair<QByteArray, QByteArray>> headers) {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A request without progress for ten seconds is aborted, so a silent backend cannot hang the
    // test.
    request.setTransferTimeout(10'000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // A custom request allows any verb with a body, DELETE included. The reply is declared after
    // the manager and so is destroyed before it.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    co_await reply.get();
    // HTTP error codes are returned, not thrown. Without any HTTP answer the attribute is invalid
    // and the status becomes 0.
    co_return DevBackend::Reply{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// A null value means no body; dumping it would send the text "null".
QByteArray dump(const Json& json) { return json.is_null() ? QByteArray() : QByteArray::fromStdString(json.dump()); }
} // namespace

Json DevBackend::Reply::json() const {
    // The last argument turns parse exceptions off; bad input then yields a discarded value, which
    // is mapped to null.
    const Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

DevBackend::DevBackend(QStringList extraArgs, bool pointClient) : m_process(std::make_unique<QProcess>()) {
    m_process->setReadChannel(QProcess::StandardOutput);
    // Error output goes straight to the test's own, so the pipe read below carries standard output
    // alone.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test process that crashes or is killed by a time-out never runs the destructor; the
    // backend must not outlive it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Port 0 leaves the choice to the system, which is why the port has to be read back.
    m_process->start(binPath(QStringLiteral("quillnet-devbackend")), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extraArgs);
    if (!m_process->waitForStarted(10'000)) throw std::runtime_error("quillnet-devbackend did not start");
    static const QRegularExpression first(QStringLiteral(R"(^listening on http://127\.0\.0\.1:(\d+)\s*$)"));
    QDeadlineTimer deadline(30'000);
    // Waits for a whole line, so a port number is never parsed half received. The 100 ms slices
    // let an early exit of the child be noticed well before the 30 s limit. When this constructor
    // throws, the destructor does not run, but the QProcess member is still destroyed and kills
    // the child.
    while (!m_process->canReadLine()) {
        if (deadline.hasExpired() || m_process->state() != QProcess::Running)
            throw std::runtime_error("quillnet-devbackend did not report its port");
        m_process->waitForReadyRead(100);
    }
    const auto match = first.match(QString::fromUtf8(m_process->readLine()));
    if (!match.hasMatch()) throw std::runtime_error("unexpected first line from quillnet-devbackend");
    m_port = match.captured(1).toInt();
    if (pointClient) pointClientHere();
}

DevBackend::~DevBackend() {
    m_process->kill();
    // kill() only sends the signal; this waits until the process has really ended.
    m_process->waitForFinished(5'000);
}

QString DevBackend::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
QString DevBackend::apiBase() const { return origin() + QStringLiteral("/api"); }

// Environment variables hold for the whole process, so with several backends the one pointed to
// last is addressed.
void DevBackend::pointClientHere() const {
    qputenv("QUILLNET_API_BASE", apiBase().toUtf8());
    qputenv("QUILLNET_HOST_FILE_URL", (origin() + QStringLiteral("/host_bl.txt")).toUtf8());
    qputenv("QUILLNET_GEO_IPAPI", (origin() + QStringLiteral("/geo/ipapi")).toUtf8());
    qputenv("QUILLNET_GEO_IPAPICOM", (origin() + QStringLiteral("/geo/ip-api")).toUtf8());
    qputenv("QUILLNET_GEO_IPINFO", (origin() + QStringLiteral("/geo/ipinfo")).toUtf8());
    qputenv("QUILLNET_GEO_CFTRACE", (origin() + QStringLiteral("/geo/cf")).toUtf8());
}

DevBackend::Reply DevBackend::call(const QByteArray& method, const QString& path, const Json& body,
                                   const QList<QPair<QByteArray, QByteArray>>& headers) {
    // The path is appended to the origin as it stands and must begin with a slash.
    return await(send(method, QUrl(origin() + path), dump(body), headers));
}

namespace {
void expectOk(const DevBackend::Reply& reply, const char* what) {
    // Status 0, meaning no answer at all, fails here too; the exception carries the reply body as
    // its explanation.
    if (reply.status != 200) throw std::runtime_error(std::string(what) + ": " + reply.body.toStdString());
}
} // namespace

void DevBackend::fault(const Json& spec) { expectOk(call("POST", QStringLiteral("/__test/fault"), spec), "fault"); }
void DevBackend::clearFaults() { expectOk(call("DELETE", QStringLiteral("/__test/fault")), "clear faults"); }

Json DevBackend::requests(const QString& path) {
    const Json all = call("GET", QStringLiteral("/__test/requests")).json();
    if (path.isEmpty()) return all;
    const bool prefix = path.endsWith(QLatin1Char('*'));
    const std::string wanted = (prefix ? path.chopped(1) : path).toStdString();
    Json matching = Json::array();
    for (const Json& entry : all) {
        const std::string p = entry["path"].get<std::string>();
        if (prefix ? p.rfind(wanted, 0) == 0 : p == wanted) matching.push_back(entry);
    }
    return matching;
}

int DevBackend::count(const QString& path) { return int(requests(path).size()); }
void DevBackend::clearRequests() { call("DELETE", QStringLiteral("/__test/requests")); }

QString DevBackend::mailCode(const QString& email) {
    // Encoded because characters such as + and & have a meaning of their own in a query: "a+b" is
    // sent as "a%2Bb".
    const Reply reply = call("GET", QStringLiteral("/__test/mail_code?email=") + QString::fromUtf8(QUrl::toPercentEncoding(email)));
    expectOk(reply, "mail code");
    return toQString(reply.json()["data"]["code"].get<std::string>());
}

void DevBackend::deleteAccount(const Json& which) { expectOk(call("POST", QStringLiteral("/__test/delete_account"), which), "delete account"); }

void DevBackend::setHostFile(const QString& text) {
    expectOk(call("POST", QStringLiteral("/__test/host"), Json{{"text", toStd(text)}}), "host file");
}

void DevBackend::setCountry(const QString& code) {
    expectOk(call("POST", QStringLiteral("/__test/country"), Json{{"country", toStd(code)}}), "country");
}

Json DevBackend::state() { return call("GET", QStringLiteral("/__test/state")).json()["data"]; }

QStringList DevBackend::output() {
    // Reading drains the pipe, so the text is accumulated and each call returns all lines so far,
    // not just new ones. It does not wait for more output.
    m_output += QString::fromUtf8(m_process->readAllStandardOutput());
    return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace TestSupport
