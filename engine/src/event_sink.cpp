/*
 * Passes named events, each a list of key and value fields, to whichever subscribers are
 * registered in this process. Subscribing and unsubscribing build a new list under the lock and
 * swap it in, while an emit works on the list it found. EventRecorder is one such subscriber: it
 * is registered for its whole lifetime and keeps the events it receives for later lookup by name.
 */
#include "eng/event_sink.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace eng {
namespace {

struct Subscription {
    int id;
    EventSink::Subscriber subscriber;
};
using SubscriptionList = std::vector<Subscription>;

// Copy on write: an emit takes the current list and walks it without the lock, so a subscriber
// may subscribe or unsubscribe from inside its own callback, and lines logged from other
// threads never wait for a subscriber.
struct Subscriptions {
    std::mutex mutex;
    std::shared_ptr<const SubscriptionList> list = std::make_shared<SubscriptionList>();
    std::atomic<size_t> count{0};
    int nextId = 1;
};

Subscriptions& subscriptions() {
    // Allocated once and left undeleted, so objects destroyed during program exit can still
    // unsubscribe.
    static Subscriptions* all = new Subscriptions();
    return *all;
}

}  // namespace

const FieldValue* Event::field(std::string_view key) const {
    for (const EventField& f : fields) {
        if (f.key == key)
            return &f.value;
    }
    return nullptr;
}

std::string Event::text(std::string_view key) const {
    const FieldValue* value = field(key);
    if (value == nullptr)
        return {};
    // A missing key and a value of another type both come back as an empty string; call field() to
    // tell them apart.
    const std::string* s = std::get_if<std::string>(value);
    return s != nullptr ? *s : std::string{};
}

int EventSink::subscribe(Subscriber subscriber) {
    Subscriptions& all = subscriptions();
    std::lock_guard lock(all.mutex);
    auto list = std::make_shared<SubscriptionList>(*all.list);
    int id = all.nextId++;
    list->push_back({id, std::move(subscriber)});
    // Mirrors the list size so that hasSubscribers() and emit() can test for listeners without the
    // lock; update it with each list swap.
    all.count = list->size();
    all.list = std::move(list);
    return id;
}

void EventSink::unsubscribe(int id) {
    Subscriptions& all = subscriptions();
    std::lock_guard lock(all.mutex);
    // An id that is not in the list is harmless: the copy then has the same entries.
    auto list = std::make_shared<SubscriptionList>();
    for (const Subscription& s : *all.list) {
        if (s.id != id)
            list->push_back(s);
    }
    all.count = list->size();
    all.list = std::move(list);
}

bool EventSink::hasSubscribers() {
    return subscriptions().count.load() > 0;
}

void EventSink::emit(std::string_view name, std::vector<EventField> fields) {
    Subscriptions& all = subscriptions();
    if (all.count.load() == 0)
        return;
    std::shared_ptr<const SubscriptionList> list;
    {
        std::lock_guard lock(all.mutex);
        // Changes made from here on take effect with the next emit.
        list = all.list;
    }
    const Event event{std::string(name), std::move(fields)};
    for (const Subscription& s : *list)
        s.subscriber(event);
}

EventRecorder::EventRecorder() {
    // The callback holds this object's address, so the recorder must stay where it was built until
    // its destructor unsubscribes.
    id_ = EventSink::subscribe([this](const Event& event) { events_.push_back(event); });
}

EventRecorder::~EventRecorder() {
    EventSink::unsubscribe(id_);
}

std::vector<Event> EventRecorder::named(std::string_view name) const {
    std::vector<Event> result;
    for (const Event& event : events_) {
        if (event.name == name)
            result.push_back(event);
    }
    return result;
}

}  // namespace eng
