// Sends one command to a running client's automation channel and prints the answer.
// Usage: quillnet-automate SOCKET COMMAND...   (whole-program tests only)
#include <QCoreApplication>
#include <QLocalSocket>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s SOCKET COMMAND...\n", argv[0]);
        return 2;
    }
    QLocalSocket socket;
    socket.connectToServer(args[1]);
    if (!socket.waitForConnected(3000)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(socket.errorString()));
        return 1;
    }
    socket.write(args.mid(2).join(QLatin1Char(' ')).toUtf8() + '\n');
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(10000)) {
            std::fprintf(stderr, "no answer\n");
            return 1;
        }
    }
    const QByteArray answer = socket.readLine().trimmed();
    std::printf("%s\n", answer.constData());
    return answer.startsWith("error") ? 1 : 0;
}
