/*
 * Lets another process drive the window over a local socket. The opener starts a server and hands
 * each connection to a routine that cuts the incoming bytes into lines, passes them one by one to
 * the command interpreter and writes back its answer. Mouse and key events are sent synchronously,
 * so their handlers in the window have returned before the answer is written; work those handlers
 * leave for later may still be pending.
 */
#include "AutomationChannel.h"

#include "AppWindow.h"
#include "GlobalService.h"
#include "Logger.h"
#include "QuickItems.h"
#include "ServiceRegistry.h"
#include "StartupGate.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>

namespace {
void sendMouse(QQuickWindow* window, QEvent::Type type, QPointF at) {
    // The buttons argument is the state after the event: the left button is held once a press has
    // happened and no longer held at its release, though it caused both.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(window, &event);
}
} // namespace

AutomationChannel::AutomationChannel(AppWindow* window, QObject* parent) : QObject(parent), m_window(window) {}

AutomationChannel* AutomationChannel::openIfRequested(AppWindow* window) {
    const QString path = qEnvironmentVariable("QUILLNET_AUTOMATION");
    if (path.isEmpty()) return nullptr;
    // The window object is the parent, so the channel goes with it; the server is in turn a child
    // of the channel, and deleting the channel on failure frees both.
    auto* channel = new AutomationChannel(window, window);
    channel->m_server = new QLocalServer(channel);
    // Access options take effect only when set before listen().
    channel->m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left over from an earlier run would make listen() fail because the address is
    // in use.
    QFile::remove(path);
    if (!channel->m_server->listen(path)) {
        Log::error(QStringLiteral("automation: cannot listen on ") + path);
        delete channel;
        return nullptr;
    }
    // One signal may stand for several waiting connections, so the queue is emptied until it
    // yields null.
    connect(channel->m_server, &QLocalServer::newConnection, channel, [channel] {
        while (QLocalSocket* peer = channel->m_server->nextPendingConnection()) channel->serve(peer);
    });
    Log::warning(QStringLiteral("automation channel open on ") + path);
    return channel;
}

void AutomationChannel::serve(QLocalSocket* peer) {
    // Deletion is deferred because the socket is still emitting this signal.
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        // Bytes arrive in arbitrary pieces. If "sta" comes first and "tus\nready\n" after it, the
        // first call answers nothing and the second answers two commands.
        while (peer->canReadLine()) {
            const QString command = QString::fromUtf8(peer->readLine()).trimmed();
            peer->write(handle(command).toUtf8() + '\n');
        }
    });
}

// The order of the checks matters: status and ready work without a window, the window commands
// need no item, and the rest look one up by name first. An unknown verb therefore answers
// "missing" unless its argument names an item.
QString AutomationChannel::handle(const QString& command) {
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space is kept, inner spaces included: "type box a b" gives "box a
    // b" here, later split into the name "box" and the text "a b".
    const QString arg = command.section(QLatin1Char(' '), 1);
    QQuickWindow* window = m_window->window();
    if (verb == QLatin1String("status"))
        return ServiceRegistry::has<GlobalService>() ? ServiceRegistry::find<GlobalService>()->connectionStatus() : QStringLiteral("none");
    if (verb == QLatin1String("ready")) return ServiceRegistry::find<StartupGate>()->isOpen() ? QStringLiteral("true") : QStringLiteral("false");
    if (!window) return QStringLiteral("error no window");
    if (verb == QLatin1String("hide")) return window->hide(), QStringLiteral("ok");
    if (verb == QLatin1String("show")) return m_window->showApp(), QStringLiteral("ok");
    if (verb == QLatin1String("minimize")) return window->showMinimized(), QStringLiteral("ok");
    if (verb == QLatin1String("grab"))
        return window->grabWindow().save(arg) ? QStringLiteral("ok") : QStringLiteral("error cannot save");
    if (verb == QLatin1String("type")) {
        // "type NAME TEXT": the text as key presses into the field of the item NAME.
        QQuickItem* target = QuickItems::find(window->contentItem(), arg.section(QLatin1Char(' '), 0, 0));
        if (!target) return QStringLiteral("missing");
        // An item without such a property yields null here and takes the focus itself. Focus must
        // be set before the keys, since the window passes them to its focused item.
        auto* field = target->property("field").value<QQuickItem*>();
        (field ? field : target)->forceActiveFocus();
        for (const QChar c : arg.section(QLatin1Char(' '), 1)) {
            // The key code stays 0; the character travels in the event's text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
        }
        return QStringLiteral("ok");
    }
    QQuickItem* item = QuickItems::find(window->contentItem(), arg);
    if (!item) return QStringLiteral("missing");
    if (verb == QLatin1String("text")) return item->property("text").toString();
    if (verb == QLatin1String("visible")) return item->isVisible() ? QStringLiteral("true") : QStringLiteral("false");
    if (verb == QLatin1String("click")) {
        // The centre is converted from item to scene coordinates, which the window event uses: an
        // unscaled 100 x 40 item at (20, 300) is clicked at (70, 320).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        sendMouse(window, QEvent::MouseButtonPress, centre);
        sendMouse(window, QEvent::MouseButtonRelease, centre);
        return QStringLiteral("ok");
    }
    return QStringLiteral("error unknown command");
}
