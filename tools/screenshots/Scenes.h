#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <vector>

class AppWindow;

// One picture the screenshot tool takes: `enter` puts the client into the state to show,
// `leave` takes it back out so the next scene starts from the home page. `screen` names the
// row of the screen table it shows (a page or a dialog kind), if any.
struct Scene {
    QString name;
    std::function<QCoro::Task<>(AppWindow*)> enter;
    std::function<QCoro::Task<>(AppWindow*)> leave;
    QString screen{};
};

// The scenes below, and a plain one (opened and closed) for every row of the screen table none
// of them shows. Empty when a scene names a screen the table does not have.
std::vector<Scene> allScenes();

// A test-only call to the stand-in backend the screenshot script started (route from its
// origin, "/__test/fault" say).
QCoro::Task<> tellBackend(QString route, QByteArray body);
