#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class CoreService;
class GlobalService;
class UserController;

// The big connect button: one press connects or disconnects depending on the shared
// connection status, and the picture follows that status (ripple while connected, shimmer and
// "智能路由" while disconnected, spinners while moving). The status belongs to GlobalService;
// this class only drives it.
class ConnectionBtn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isOperationInProgress READ isOperationInProgress NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(IconKind iconKind READ iconKind NOTIFY statusChanged)
    Q_PROPERTY(bool showRipple READ showRipple NOTIFY statusChanged)
    Q_PROPERTY(bool showShimmer READ showShimmer NOTIFY statusChanged)
    Q_PROPERTY(bool showLabel READ showLabel NOTIFY statusChanged)
    Q_PROPERTY(bool shimmerPlaying READ shimmerPlaying NOTIFY shimmerPlayingChanged)
    // Where the shimmer band stands: -2 (off, left) to 2 (off, right), eased over one sweep.
    Q_PROPERTY(double shimmerSweep READ shimmerSweep NOTIFY shimmerSweepChanged)
public:
    enum IconKind { IdleIcon, ConnectedIcon, StartingSpinner, StoppingSpinner };
    Q_ENUM(IconKind)

    // Picture schedule of the idle shimmer (nominal milliseconds).
    static constexpr int kShimmerFirst = 500;
    static constexpr int kShimmerEvery = 3'000;
    static constexpr int kShimmerSweep = 5'000;

    explicit ConnectionBtn(QObject* parent = nullptr);

    // One activation: sign-in check, busy check, then connect or disconnect.
    QCoro::Task<> handlerConnect();
    // What the button's press calls; the activation runs on without being waited for.
    Q_INVOKABLE void press();

    QCoro::Task<> startVpn();
    QCoro::Task<> stopVpn();

    QString status() const;
    bool isOperationInProgress() const;
    bool busy() const { return m_sequence != Sequence::None; }
    IconKind iconKind() const;
    bool showRipple() const;
    bool showShimmer() const;
    bool showLabel() const { return showShimmer(); }
    bool shimmerPlaying() const { return m_shimmerPlaying; }
    double shimmerSweep() const;

    // The toast for a failed connect: time-out first, then the permission and configuration
    // words (case-sensitive, first match wins), else a plain failure.
    static QString failureToast(bool isTimeout, const QString& text);
    // The stored choice as the core's selector knows it ("ALL-auto" is the selector's "auto").
    static QString selectorTag(const QString& storedChoice);

    // Replaces the supervisor copied from GlobalService (tests use a stand-in that cannot be
    // made to fail otherwise).
    void setCoreService(CoreService* core);

Q_SIGNALS:
    void statusChanged();
    void busyChanged();
    void shimmerPlayingChanged();
    void shimmerSweepChanged();

private:
    enum class Sequence { None, Connecting, Disconnecting };
    void setBusy(Sequence sequence);
    void setStatus(const QString& status);
    void _startShimmerAnimation();
    void playShimmer();
    void endShimmer();
    void onVisibilityChanged();

    QPointer<GlobalService> m_global;
    QPointer<UserController> m_user;
    QPointer<CoreService> m_core;
    Sequence m_sequence = Sequence::None;
    bool m_pressWaits = false; // a press made before start-up had signed in
    bool m_shimmerFirstDone = false;
    bool m_shimmerPlaying = false;
    QTimer m_shimmerTick;
    QTimer m_shimmerSweep;
    double m_sweepStart = 0; // the picture clock when the current sweep began
    QMetaObject::Connection m_sweepFollow;
};
