#include "Overlay.h"

#include "Logger.h"
#include "ServiceRegistry.h"
#include "Timing.h"

namespace {
// Toasts may carry a server's words; a page of them would cover the window.
constexpr qsizetype kToastChars = 200;
} // namespace

// The text is shown plain, cut at kToastChars characters.
void Overlay::showToast(const QString& message, ToastKind kind) {
    const QString text = message.size() > kToastChars ? message.left(kToastChars - 1) + QChar(0x2026) : message;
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

void showToast(const QString& message, Overlay::ToastKind kind) { ServiceRegistry::find<Overlay>()->showToast(message, kind); }
