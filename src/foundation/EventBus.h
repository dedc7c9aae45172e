#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Publish/subscribe by event type. Delivery is queued: fire() returns at once and every
// subscriber present at that moment is called on a later turn of its receiver's event loop.
class EventBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    template <class E>
    void fire() {
        deliver(typeid(E));
    }

    // The subscription lasts as long as `receiver` lives.
    template <class E>
    void on(QObject* receiver, std::function<void()> callback) {
        m_subscribers[typeid(E)].push_back({receiver, std::move(callback)});
    }

private:
    struct Subscriber {
        QPointer<QObject> receiver;
        std::function<void()> callback;
    };
    void deliver(std::type_index type);

    std::unordered_map<std::type_index, std::vector<Subscriber>> m_subscribers;
};
