// The yardstick for the window benchmark: a bare frameless 450x730 Qt Quick window with one
// animated disc and one line of Chinese text, under the same kind of application object as the
// client, nothing else. Prints the moment of its first frame like the client does.
#include <QDateTime>
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

static const char* kQml = R"(
import QtQuick
Window {
    width: 450; height: 730; visible: true; color: "#0A0E1A"
    flags: Qt.Window | Qt.FramelessWindowHint
    Rectangle {
        width: 120; height: 120; radius: 60; color: "#49BBD3"
        anchors.centerIn: parent
        NumberAnimation on scale { from: 0.8; to: 1.2; duration: 1400; loops: Animation.Infinite }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 560; color: "white"; font.pixelSize: 14
        text: "未连接，点击按钮开始连接"
    }
}
)";

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(kQml);
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    bool seen = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&seen] {
        if (seen) return;
        seen = true;
        std::fprintf(stderr, "window: first frame at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    });
    return QApplication::exec();
}
