/*
 * Serves a small HTTP control API over a shared configuration and shared traffic counters, with
 * knobs that change timing, status codes and stream contents. ControlApi accepts sockets and gives
 * each its own ApiConnection, which buffers input, cuts it into requests and routes them by path.
 * Connections persist by default, so several requests can follow one another on a socket. A delay
 * test holds back the requests behind it until it has answered, and a traffic stream takes over
 * its connection. A selection made on one connection is visible to the others, since it is stored
 * in the shared configuration.
 */
#include "ControlApi.h"

#include "CoreLog.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Status";
    }
}

// How long the real core takes to wind down the delay tests still running at the limit.
constexpr int kDelayTeardownMs = 200;

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

} // namespace

ControlApi::ControlApi(CoreConfig* config, Traffic* traffic, ApiKnobs knobs, QObject* parent)
    : QObject(parent), m_config(config), m_traffic(traffic), m_knobs(std::move(knobs)) {
    // Each connection object is a child of this ControlApi and deletes itself when its socket
    // disconnects, so no list of them is kept.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) new ApiConnection(socket, this);
    });
}

bool ControlApi::listen(const QString& host, quint16 port, QString* error) {
    // An empty host listens on all interfaces; otherwise the host has to be an IP address in text
    // form.
    const QHostAddress address = host.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(host);
    if (m_server.listen(address, port)) return true;
    *error = QStringLiteral("listen tcp %1:%2: %3").arg(host).arg(port).arg(m_server.errorString());
    return false;
}

ApiConnection::ApiConnection(QTcpSocket* socket, ControlApi* api) : QObject(api), m_socket(socket), m_api(api) {
    // The socket becomes a child of the connection, so the deleteLater on disconnect frees both
    // together.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &ApiConnection::onData);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(&m_tick, &QTimer::timeout, this, &ApiConnection::trafficTick);
    // Data that came in before readyRead was connected would not be signalled again by itself, so
    // it is read here.
    if (socket->bytesAvailable() > 0) onData();
}

void ApiConnection::onData() {
    if (!m_socket) return;
    m_buffer += m_socket->readAll();
    // One read may hold several requests, so the loop goes on until the buffer has no complete one
    // left. While a delayed answer is pending or the traffic stream runs, further bytes just stay
    // in the buffer, which keeps answers in request order.
    while (!m_busy && !m_tick.isActive()) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request request;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Names are stored in lower case, so every lookup has to use a lower-case name.
            if (colon > 0) request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (m_buffer.size() < end + 4 + length) return;
        request.body = m_buffer.mid(end + 4, length);
        // Only this request's bytes are removed; whatever follows is the start of the next one.
        m_buffer.remove(0, end + 4 + length);
        if (requestLine.size() != 3) {
            m_closeAfterResponse = true;
            respond(400, "400 Bad Request", "text/plain");
            return;
        }
        request.method = requestLine.at(0);
        const QUrl target = QUrl::fromEncoded(requestLine.at(1));
        request.path = target.path();
        // The query stays encoded so that an escaped "&" or "=" inside a value is not taken for a
        // separator when QUrlQuery splits it later.
        request.query = target.query(QUrl::FullyEncoded).toUtf8();
        m_closeAfterResponse = request.headers.value("connection").toLower() == "close";
        dispatch(request);
    }
}

void ApiConnection::dispatch(const Request& request) {
    // A nonzero refuseAllStatus wins over everything else, even a correct secret. After it, an
    // empty or absent secret means no authorization is asked for.
    if (const int refusal = m_api->knobs().refuseAllStatus) return respondMessage(refusal, QStringLiteral("Unauthorized"));
    const QString secret = m_api->config()->controller ? m_api->config()->controller->secret : QString();
    if (!secret.isEmpty() && request.headers.value("authorization") != "Bearer " + secret.toUtf8())
        return respondMessage(401, QStringLiteral("Unauthorized"));

    // Empty parts are skipped, so "/" gives an empty list and "/group/auto/delay" gives three
    // parts with the group's tag in the middle.
    const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool get = request.method == "GET";
    if (parts.isEmpty()) {
        if (!get) return respond(405, {}, "text/plain");
        return respond(200, compact({{QStringLiteral("hello"), QStringLiteral("clash")}}));
    }
    if (parts.size() == 2 && parts.at(0) == QStringLiteral("proxies")) {
        if (request.method == "PUT") return selectOutbound(parts.at(1), request);
        if (get) return showProxy(parts.at(1));
        return respond(405, {}, "text/plain");
    }
    if (parts.size() == 3 && parts.at(0) == QStringLiteral("group") && parts.at(2) == QStringLiteral("delay")) {
        if (!get) return respond(405, {}, "text/plain");
        return groupDelay(parts.at(1), request);
    }
    if (parts.size() == 1 && parts.at(0) == QStringLiteral("traffic")) {
        if (!get) return respond(405, {}, "text/plain");
        return startTraffic();
    }
    respond(404, "404 page not found\n", "text/plain; charset=utf-8");
}

// Checks run from the outside in: unknown tag 404, a tag that is no selector 400, then the body,
// then membership. The old selection stays in place unless all of them pass.
void ApiConnection::selectOutbound(const QString& group, const Request& request) {
    CoreConfig* config = m_api->config();
    if (!config->outbounds.contains(group)) return respondMessage(404, QStringLiteral("Resource not found"));
    const auto it = config->groups.find(group);
    if (it == config->groups.end() || it->type != QStringLiteral("selector"))
        return respondMessage(400, QStringLiteral("Must be a Selector"));
    QJsonParseError error;
    const QJsonDocument body = QJsonDocument::fromJson(request.body, &error);
    const QJsonValue name = body.object().value(QStringLiteral("name"));
    if (error.error != QJsonParseError::NoError || !body.isObject() || !name.isString())
        return respondMessage(400, QStringLiteral("Body invalid"));
    if (!it->members.contains(name.toString())) return respondMessage(400, QStringLiteral("Selector update error: not found"));
    it->selected = name.toString();
    CoreLog::info(QStringLiteral("outbound/selector[%1]: selected %2").arg(group, it->selected));
    // The selection has already changed by now, so an error status set through selectStatus does
    // not undo it.
    respond(m_api->knobs().selectStatus, {});
}

void ApiConnection::showProxy(const QString& tag) {
    const CoreConfig* config = m_api->config();
    if (!config->outbounds.contains(tag)) return respondMessage(404, QStringLiteral("Resource not found"));
    QJsonObject info{{QStringLiteral("name"), tag},
                     {QStringLiteral("type"), config->outbounds.value(tag).value(QStringLiteral("type")).toString()}};
    const auto group = config->groups.constFind(tag);
    // Only groups carry "all" and "now"; a plain outbound is answered with its name and type
    // alone.
    if (group != config->groups.constEnd()) {
        info.insert(QStringLiteral("all"), QJsonArray::fromStringList(group->members));
        info.insert(QStringLiteral("now"), group->selected);
    }
    respond(200, compact(info));
}

void ApiConnection::groupDelay(const QString& group, const Request& request) {
    const CoreConfig* config = m_api->config();
    const QUrlQuery query(QString::fromUtf8(request.query));
    bool ok = false;
    const int timeout = query.queryItemValue(QStringLiteral("timeout")).toInt(&ok);
    // A missing or non-numeric timeout is refused before the group is looked up, so it gives 400
    // even for an unknown group.
    if (!ok) return respondMessage(400, QStringLiteral("Body invalid"));
    const auto it = config->groups.constFind(group);
    if (it == config->groups.constEnd()) return respondMessage(404, QStringLiteral("Resource not found"));

    // Every member is tested at once. A member with a figure ends after that many ms, one
    // without fails at once, a hanging one never ends. The answer waits for the last test to
    // end, or for the limit and then the moment the tests still running take to be torn down;
    // only the members that ended in time are in it.
    const ApiKnobs& knobs = m_api->knobs();
    QJsonObject result;
    int lastEnd = 0;
    bool cutShort = false;
    for (const QString& member : it->members) {
        const auto delay = config->delayOf(member);
        // A delay equal to the timeout still counts as in time; only a larger one is left out of
        // the result.
        if (knobs.hangingMembers.contains(member) || (delay && *delay > timeout)) {
            cutShort = true;
        } else if (delay) {
            result.insert(member, *delay);
            lastEnd = std::max(lastEnd, *delay);
        }
    }
    // With a timeout of 5000, members at 120 and 300 ms end after 300 ms. If another one hangs,
    // the total is 5000 + 200 = 5200 ms, and the two figures are still reported.
    const int testsMs = cutShort ? timeout + kDelayTeardownMs : lastEnd;
    // The scale applies to the simulated test time only, and delaySlowMs is added unscaled: 5200
    // ms at a scale of 0.1 with 50 extra gives 570 ms.
    const int waitMs = int(std::lround(testsMs * knobs.timeScale)) + knobs.delaySlowMs;
    const QByteArray body = compact(result);
    if (waitMs <= 0) return respond(200, body);
    m_busy = true;
    // The body was built beforehand, so changes during the wait don't alter it. m_busy has to be
    // cleared before onData, or requests buffered meanwhile would stay unread.
    QTimer::singleShot(waitMs, this, [this, body] {
        m_busy = false;
        respond(200, body);
        onData();
    });
}

void ApiConnection::startTraffic() {
    if (!m_socket) return;
    // The stream has no known length, hence chunked encoding in place of a Content-Length.
    m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    m_socket->flush();
    // Starting from the current totals makes the first tick report only what has flowed since the
    // stream opened.
    m_lastUp = m_api->traffic()->up;
    m_lastDown = m_api->traffic()->down;
    m_tick.start(m_api->knobs().trafficIntervalMs);
}

void ApiConnection::trafficTick() {
    if (!m_socket) return;
    const Traffic* traffic = m_api->traffic();
    const int interval = m_api->knobs().trafficIntervalMs;
    // Rates are per second whatever the tick, so a faster tick for tests shows the same figures.
    const qint64 up = (traffic->up - m_lastUp) * 1000 / interval;
    // Multiplying before dividing keeps precision in whole numbers: 300 bytes in 250 ms give 1200
    // per second, while dividing first would give 1000.
    const qint64 down = (traffic->down - m_lastDown) * 1000 / interval;
    m_lastUp = traffic->up;
    m_lastDown = traffic->down;

    const QString& mode = m_api->knobs().trafficChunks;
    QByteArray data = QStringLiteral("{\"up\":%1,\"down\":%2}\n").arg(up).arg(down).toUtf8();
    // "garbage" sends a line that is not JSON; "double" puts two objects back to back in one
    // chunk, with a newline only after the second. Other values leave the normal single line.
    if (mode == QStringLiteral("garbage")) data = "up=" + QByteArray::number(up) + " down=" + QByteArray::number(down) + '\n';
    else if (mode == QStringLiteral("double")) data = data.trimmed() + data;
    // The chunk size is in hexadecimal and leaves out the closing CRLF: an 18-byte line is
    // announced as "12".
    m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    m_socket->flush();

    const int endAfter = m_api->knobs().trafficEndAfter;
    // Chunks are counted only when a limit is set; 0 keeps the stream open. With a limit of 3, the
    // third chunk is followed at once by the zero-length chunk that ends the body.
    if (endAfter > 0 && ++m_chunksSent >= endAfter) {
        m_tick.stop();
        m_socket->write("0\r\n\r\n");
        m_socket->disconnectFromHost();
    }
}

void ApiConnection::respond(int status, const QByteArray& body, const QByteArray& contentType) {
    if (!m_socket) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    // A 204 answer may not have a body, so both the body and the headers describing it are left
    // out. For other statuses, Content-Length shows the client where the answer ends on a
    // connection that stays open.
    if (status != 204) head += "Content-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (m_closeAfterResponse) head += "Connection: close\r\n";
    m_socket->write(head + "\r\n" + (status == 204 ? QByteArray() : body));
    if (m_closeAfterResponse) m_socket->disconnectFromHost();
}

void ApiConnection::respondMessage(int status, const QString& message) {
    respond(status, compact({{QStringLiteral("message"), message}}));
}
