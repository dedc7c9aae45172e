#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoroFuture>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Async {

// The threads that work runs on, two at most, apart from Qt's shared pool: Qt's painter waits
// on that one for the rows of its large fills, and a frame must not wait behind the
// configuration's decryption.
inline QThreadPool& workers() {
    struct Workers : QThreadPool {
        Workers() { setMaxThreadCount(2); }
    };
    static Workers pool;
    return pool;
}

// Runs pure work that costs more than a frame on the work threads; co_await the returned
// future from the interface thread to get the result (or the exception the work raised) back
// there. `work` must not touch objects of the interface thread.
template <class F, class R = std::invoke_result_t<F>>
QFuture<R> runOffThread(F work) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    workers().start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace Async
