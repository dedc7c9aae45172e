/*
 * Holds back the first run until the consent question has been accepted. Control goes from
 * scheduleConsentCheck, which waits for a swapped frame, to runConsentCheck, which reads the
 * stored answer and shows the dialog if needed. A refusal ends the program through the replaceable
 * quit handler.
 */
#include "ConsentDialog.h"

#include "Dialogs.h"
#include "Logger.h"
#include "Prompt.h"
#include "ServiceRegistry.h"
#include "SpUtil.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QUrl>

const QString ConsentDialog::kKind = QStringLiteral("ConsentDialog");

namespace {
const QString kConsentKey = QStringLiteral("userConsentAccepted");
constexpr int kDeclinedExitCode = -1;

// Function-local, so the flag belongs to the process rather than to a window: a second window
// scheduled later gets no check.
bool& consentCheckScheduled() {
    static bool scheduled = false;
    return scheduled;
}

std::function<void(int)>& quitHandler() {
    static std::function<void(int)> quit = [](int exitCode) { QCoreApplication::exit(exitCode); };
    return quit;
}

} // namespace

bool ConsentDialog::needsConsent() { return SpUtil::getData<int>(kConsentKey, 0) != 1; }

QCoro::Task<bool> ConsentDialog::showAndroidConsentDialog() {
    Dialogs* dialogs = ServiceRegistry::find<Dialogs>();
    const int id = dialogs->open(kKind);
    // Any result but 1 counts as a refusal, including the 0 that answerOf() gives for a dialog
    // that is no longer open.
    const bool accepted = co_await Prompt::answerOf(id) == 1;
    if (accepted) {
        // The answer is on disk before the dialog goes, so the next start never asks again.
        const bool stored = co_await SpUtil::setData(kConsentKey, 1);
        if (!stored) Log::warning(QStringLiteral("consent: the answer could not be stored"));
    }
    dialogs->close(id, accepted ? 1 : 0);
    co_return accepted;
}

void ConsentDialog::scheduleConsentCheck(QQuickWindow* window) {
    if (consentCheckScheduled()) return;
    consentCheckScheduled() = true;
    // Queued: two frames can be swapped before the first call runs, so the first call is the one.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        // disconnect() succeeds just once, so a second call already in the queue gets false and
        // leaves.
        if (!QObject::disconnect(*connection)) return;
        runConsentCheck();
    }, Qt::QueuedConnection);
    // Asks for a repaint, since an idle window might swap no further frame and the check would
    // never start.
    window->update();
}

QCoro::Task<> ConsentDialog::runConsentCheck() {
    // scheduleConsentCheck drops the task, so an exception has to be logged here or it would go
    // unnoticed.
    try {
        if (!needsConsent()) co_return;
        if (co_await showAndroidConsentDialog()) co_return;
        Log::info(QStringLiteral("consent declined: the program ends"));
        quitHandler()(kDeclinedExitCode);
    } catch (const std::exception& e) {
        Log::error(QStringLiteral("consent_dialog_error: ") + Log::describe(e));
    }
}

void ConsentDialog::setQuitHandler(std::function<void(int)> quit) { quitHandler() = std::move(quit); }
