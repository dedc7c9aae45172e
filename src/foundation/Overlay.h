#pragma once

#include "QmlSingleton.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Toasts and the loading overlay. Handlers call it from C++; the QML root follows its signals,
// so every handler is testable without a window.
class Overlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    enum ToastKind { Plain, Error, Success, Info };
    Q_ENUM(ToastKind)

    static constexpr bool kCreatedOnFirstUse = true;
    explicit Overlay(QObject* parent) : QObject(parent) {}
    static Overlay* create(QQmlEngine*, QJSEngine*) { return qmlSingleton<Overlay>(); }

    // A toast shows for 2 s, centred. It replaces the loading overlay, so a path that showed
    // the overlay and ends in a toast has also ended the overlay.
    Q_INVOKABLE void showToast(const QString& text, ToastKind kind = Plain);
    Q_INVOKABLE void showLoading();
    Q_INVOKABLE void dismissLoading();

    bool loading() const { return m_loading; }
    // The toasts shown last in this process, oldest first, at most kToastHistory of them (for
    // tests and the screenshot tool).
    static constexpr int kToastHistory = 50;
    QStringList toasts() const { return m_toasts; }
    Q_INVOKABLE int toastDurationMs() const;

Q_SIGNALS:
    void toastRequested(const QString& text, int kind);
    void loadingChanged();

private:
    void setLoading(bool loading);

    bool m_loading = false;
    QStringList m_toasts;
};

// The client-wide toast helper.
void showToast(const QString& message, Overlay::ToastKind kind = Overlay::Plain);
