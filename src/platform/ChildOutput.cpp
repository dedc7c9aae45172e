/*
 * Drains a child's two output streams on one reader thread each, into bounded queues that the
 * parent empties at its own pace. attach() makes the shared State, childStarted() launches the
 * readers, and one mutex guards the queues and the pending callback. A reader queues a chunk and
 * calls tell(), which posts the callback to the parent's thread; the parent then calls take() and
 * arms notifyOnce() again for further news.
 */
#include "ChildOutputPipes.h"

#include <QObject>

#include <array>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace Platform {

namespace {
constexpr qint64 kReadBytes = 64 * 1024;
constexpr int kStreams = 2;

struct Queue {
    std::deque<QByteArray> chunks;
    qsizetype bytes = 0;
    qint64 dropped = 0;
    bool ended = false;
    bool endTold = false; // the parent was told of the end
};
} // namespace

struct ChildOutput::State {
    pipes::Handle pipes;
    mutable std::mutex mutex;
    std::array<Queue, kStreams> queues;
    std::function<void()> arrived;
    // Notices are posted to it: it lives on the parent's thread and takes unrun ones with it.
    QObject context;
    std::array<std::thread, kStreams> readers;

    ~State() {
        // The readers use this State through a raw pointer and may be blocked in a read, so they
        // are woken and joined before any member goes.
        if (pipes) pipes::wake(*pipes);
        for (std::thread& reader : readers)
            if (reader.joinable()) reader.join();
    }

    // With the lock held: whether there is news for the parent, marking an end as told.
    bool news() {
        bool any = false;
        for (Queue& queue : queues) {
            // Bytes count as news until taken, an end only once; no early exit, so one notice
            // covers both ends.
            any = any || queue.bytes > 0 || (queue.ended && !queue.endTold);
            if (queue.ended) queue.endTold = true;
        }
        return any;
    }
    // With the lock held.
    void tell() {
        // The callback is tested first, or news() would mark an end as told with nobody to tell.
        if (!arrived || !news()) return;
        QMetaObject::invokeMethod(&context, std::exchange(arrived, nullptr), Qt::QueuedConnection);
    }

    void readStream(int stream) {
        QByteArray buffer(kReadBytes, Qt::Uninitialized);
        for (;;) {
            // Blocks without the lock, so take() can go on meanwhile.
            const qint64 got = pipes::read(*pipes, stream, buffer.data(), kReadBytes);
            const std::lock_guard lock(mutex);
            Queue& queue = queues[stream];
            if (got <= 0) {
                queue.ended = true;
                tell();
                return;
            }
            queue.chunks.emplace_back(buffer.constData(), qsizetype(got));
            queue.bytes += got;
            // The parent is behind: the oldest goes, so the child never waits and memory stays bounded.
            while (queue.bytes > kQueueBytes) {
                // Whole chunks go: with 4194304 bytes held, 100 more push out a 65536-byte front
                // and leave 4128868.
                queue.bytes -= queue.chunks.front().size();
                queue.dropped += queue.chunks.front().size();
                queue.chunks.pop_front();
            }
            tell();
        }
    }
};

ChildOutput::ChildOutput() = default;
ChildOutput::~ChildOutput() = default;

bool ChildOutput::attach(QProcess* process, QString* error) {
    pipes::Handle pipes = pipes::create(process, error);
    if (!pipes) return false;
    m_state = std::make_unique<State>();
    m_state->pipes = std::move(pipes);
    return true;
}

void ChildOutput::childStarted() {
    if (!m_state || m_state->readers[0].joinable()) return;
    // Comes before the readers, since a pipe reports its end only when no writer is left.
    pipes::childStarted(*m_state->pipes);
    for (int stream = 0; stream < kStreams; ++stream) m_state->readers[stream] = std::thread([state = m_state.get(), stream] { state->readStream(stream); });
}

void ChildOutput::notifyOnce(std::function<void()> arrived) {
    if (!m_state) return;
    const std::lock_guard lock(m_state->mutex);
    m_state->arrived = std::move(arrived);
    // Bytes or an end that came before this call are told now, not at the next read.
    m_state->tell();
}

ChildOutput::Taken ChildOutput::take(Stream stream, qsizetype maxBytes) {
    Taken taken;
    if (!m_state) return taken;
    const std::lock_guard lock(m_state->mutex);
    Queue& queue = m_state->queues[stream];
    taken.dropped = std::exchange(queue.dropped, 0);
    while (!queue.chunks.empty() && taken.bytes.size() < maxBytes) {
        QByteArray& front = queue.chunks.front();
        const qsizetype room = maxBytes - taken.bytes.size();
        // With 30 bytes of room and a front of 100, 30 are taken and 70 stay first in line.
        if (front.size() > room) {
            taken.bytes += front.first(room);
            front.remove(0, room);
            queue.bytes -= room;
            break;
        }
        taken.bytes += front;
        queue.bytes -= front.size();
        queue.chunks.pop_front();
    }
    return taken;
}

bool ChildOutput::holds(Stream stream) const {
    if (!m_state) return false;
    const std::lock_guard lock(m_state->mutex);
    return m_state->queues[stream].bytes > 0;
}

bool ChildOutput::ended() const {
    if (!m_state) return true;
    const std::lock_guard lock(m_state->mutex);
    // Bytes may still be queued after both ends; holds() tells.
    return m_state->queues[Output].ended && m_state->queues[Error].ended;
}

} // namespace Platform
