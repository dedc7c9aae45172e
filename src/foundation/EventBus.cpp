/*
 * Keeps subscribers by event type and posts their callbacks to the receivers' event loops, pruning
 * destroyed receivers on the way.
 */
#include "EventBus.h"

#include <algorithm>

void EventBus::dropGone(std::vector<Subscriber>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Subscriber& s) { return s.receiver.isNull(); }),
               list.end());
}

void EventBus::subscribe(std::type_index type, QObject* receiver, std::function<void()> callback) {
    auto& list = m_subscribers[type];
    dropGone(list);
    list.push_back({receiver, std::move(callback)});
}

void EventBus::deliver(std::type_index type) {
    auto it = m_subscribers.find(type);
    if (it == m_subscribers.end()) return;
    auto& list = it->second;
    dropGone(list);
    // The queued calls run later, so a callback that subscribes cannot change the list being
    // walked; Qt discards a call whose receiver dies first.
    for (const Subscriber& s : list) {
        QMetaObject::invokeMethod(s.receiver.data(), s.callback, Qt::QueuedConnection);
    }
}
