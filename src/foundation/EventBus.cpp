#include "EventBus.h"

#include <algorithm>

void EventBus::deliver(std::type_index type) {
    auto it = m_subscribers.find(type);
    if (it == m_subscribers.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Subscriber& s) { return s.receiver.isNull(); }),
               list.end());
    for (const Subscriber& s : list) {
        QMetaObject::invokeMethod(s.receiver.data(), s.callback, Qt::QueuedConnection);
    }
}
