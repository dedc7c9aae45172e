#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

class QQuickWindow;

// The first-run consent: the terms of service and the privacy policy must be accepted before
// the client is used. Accepting is remembered ("userConsentAccepted" = 1); declining ends the
// program with exit code -1.
class ConsentDialog {
public:
    static const QString kKind; // the dialog kind, also the name its view is registered under

    // True while the stored answer is anything but 1 (none included).
    static bool needsConsent();
    // Shows the dialog; true once "同意并继续" was pressed and its answer is stored.
    static QCoro::Task<bool> showAndroidConsentDialog();
    // The root view's check: once per process, after the window's next frame.
    static void scheduleConsentCheck(QQuickWindow* window);
    static QCoro::Task<> runConsentCheck();

    // How the program ends after a refusal; tests replace it so the test process lives on.
    static void setQuitHandler(std::function<void(int exitCode)> quit);
};
