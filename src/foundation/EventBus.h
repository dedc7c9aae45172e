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
        subscribe(typeid(E), receiver, std::move(callback));
    }

private:
    struct Subscriber {
        QPointer<QObject> receiver;
        std::function<void()> callback;
    };
    void subscribe(std::type_index type, QObject* receiver, std::function<void()> callback);
    void deliver(std::type_index type);
    // Screens subscribe each time they open, while an event may not come for hours: the
    // subscriptions of receivers that are gone go before a new one is added.
    static void dropGone(std::vector<Subscriber>& list);

    std::unordered_map<std::type_index, std::vector<Subscriber>> m_subscribers;
};
