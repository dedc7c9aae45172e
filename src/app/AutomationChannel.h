#pragma once

#include <QObject>
#include <QString>

class AppWindow;
class QLocalServer;
class QLocalSocket;

// A line-based local command channel for whole-program tests, opened only when the environment
// variable QUILLNET_AUTOMATION names a socket path. Commands: "click <objectName>" (a real
// mouse press and release in the middle of the item), "text <objectName>", "visible
// <objectName>", "type <objectName> <text>" (key presses into the item's field), "status" (the
// connection status), "ready" (whether start-up has opened its gate), "grab <file.png>", "hide", "show", "minimize". Each gets one answer line.
class AutomationChannel : public QObject {
    Q_OBJECT
public:
    // Opens the channel when the variable is set; otherwise returns nullptr.
    static AutomationChannel* openIfRequested(AppWindow* window);

    QString handle(const QString& command);

private:
    AutomationChannel(AppWindow* window, QObject* parent);
    void serve(QLocalSocket* peer);

    AppWindow* m_window;
    QLocalServer* m_server = nullptr;
};
