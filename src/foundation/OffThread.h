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

// Runs pure work that costs more than a frame on the shared thread pool; co_await the returned
// future from the interface thread to get the result (or the exception the work raised) back
// there. `work` must not touch objects of the interface thread.
template <class F, class R = std::invoke_result_t<F>>
QFuture<R> runOffThread(F work) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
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
