#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

class QLocalServer;

// Keeps one running client per user and data folder. A second start asks the running one to
// bring its window to the front and then leaves; a socket left behind by a crashed run is
// cleared and taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);

    // The per-user name, also tied to the data folder so separate data folders (tests, a
    // second profile) run side by side.
    static QString serverName();

    // True when a running client answered and was asked to show itself.
    static QCoro::Task<bool> handOffToRunning(QString name);
    // Becomes the running client; false when the name cannot be taken.
    bool listen(const QString& name);

Q_SIGNALS:
    void activationRequested();

private:
    QLocalServer* m_server = nullptr;
};
