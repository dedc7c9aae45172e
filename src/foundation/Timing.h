#pragma once

#include <chrono>

// The client's clock and the fixed delays shared below the screens (a screen keeps its own).
// They all pass through scaled() or limit(), so tests can run the real timing rules at a
// fraction of real time (QUILLNET_TIME_SCALE); production is 1. The client's own pauses scale
// with scale(); how long it waits for another party (the backend, the core, the credential
// store) scales with limitScale(), which starts equal and which tests keep real unless a limit
// is what they study: on a loaded machine a peer that answers in a second must not read as one
// that never answers.
namespace Timing {

// start-up and session
inline constexpr int kListenCoreConnectionPause = 100;
inline constexpr int kNetWatchStart = 2'000;
inline constexpr int kLoginEventAfterNetwork = 2'000;
inline constexpr int kProfileRefresh = 600'000;
inline constexpr int kLoginEventAfterSession = 1'000;
inline constexpr int kDeviceSignInAfterReset = 200;

// backend
inline constexpr int kHttpTimeout = 5'000;
inline constexpr int kHostFileTimeout = 1'000;
inline constexpr int kKeychainTimeout = 3'000; // longest wait for the credential store
inline constexpr int kGeoAttempt = 2'000;
inline constexpr int kConfigRetryGap = 100;

// core
inline constexpr int kCoreStartTimeout = 20'000;
inline constexpr int kStatusPoll = 100;
inline constexpr int kStartPolls = 100;
inline constexpr int kStopPolls = 50;
inline constexpr int kStopPause = 1'000;
inline constexpr int kSelectTimeout = 2'000;
// How long a start waits for the core's control API to give its first answer.
inline constexpr int kControlAnswerWait = 5'000;
inline constexpr int kSelectGap = 2'000;
// The core is told to give its delay tests 10 s; it answers once the last one ended or that
// limit passed, plus the moment it takes to tear down the ones still running. Waiting only the
// same 10 s would lose the whole answer whenever one node hangs.
inline constexpr int kDelayTestWait = 12'000;
inline constexpr int kTrafficOpenTimeout = 30'000;
inline constexpr int kTrafficReopen = 2'000;
// Not scaled: how long ended cores may take to disappear is up to the system, not the client.
inline constexpr int kCoresGonePoll = 20;
inline constexpr int kCoresGoneLimit = 3'000;
// Not scaled: the longest a desktop settings tool (gsettings, kreadconfig) may take.
inline constexpr int kDesktopToolLimit = 5'000;

// notices
inline constexpr int kToast = 2'000;

double scale();
void setScale(double scale); // tests only; the default comes from AppSettings::timeScale()
double limitScale();
void setLimitScale(double scale); // tests only; the default is the same as scale()'s

// The delay to actually wait for a nominal delay in milliseconds (never below 1 ms).
int scaled(int ms);
// The same for a limit on another party's answer.
int limit(int ms);
inline std::chrono::milliseconds duration(int ms) { return std::chrono::milliseconds(scaled(ms)); }

} // namespace Timing
