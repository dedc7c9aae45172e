#include "Overlay.h"

#include "Logger.h"
#include "Timing.h"

#include <QJSEngine>

Overlay* Overlay::instance() {
    static Overlay* overlay = new Overlay(nullptr);
    return overlay;
}

Overlay* Overlay::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void Overlay::showToast(const QString& text, ToastKind kind) {
    Log::debug(QStringLiteral("toast: ") + text);
    m_toasts << text;
    if (m_toasts.size() > kToastHistory) m_toasts.removeFirst();
    setLoading(false);
    Q_EMIT toastRequested(text, kind);
}

void Overlay::showLoading() { setLoading(true); }
void Overlay::dismissLoading() { setLoading(false); }

int Overlay::toastDurationMs() const { return Timing::kToast; }

void Overlay::setLoading(bool loading) {
    if (m_loading == loading) return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void showToast(const QString& message, Overlay::ToastKind kind) { Overlay::instance()->showToast(message, kind); }
