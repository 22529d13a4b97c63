#pragma once
// One place through which the engine and the game report what they do (audio calls, settings
// writes, URL opens, log lines, scene changes, animations, captures, network results). The
// automation log writer and the tests subscribe; with no subscriber an emit costs a branch.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

using FieldValue = std::variant<std::nullptr_t, bool, int64_t, double, std::string>;

struct EventField {
    std::string key;
    FieldValue value;

    EventField(std::string_view k, std::nullptr_t) : key(k), value(nullptr) {}
    EventField(std::string_view k, bool v) : key(k), value(v) {}
    EventField(std::string_view k, int v) : key(k), value(int64_t{v}) {}
    EventField(std::string_view k, unsigned v) : key(k), value(int64_t{v}) {}
    EventField(std::string_view k, int64_t v) : key(k), value(v) {}
    EventField(std::string_view k, double v) : key(k), value(v) {}
    EventField(std::string_view k, float v) : key(k), value(double{v}) {}
    EventField(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
    EventField(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
    EventField(std::string_view k, std::string v) : key(k), value(std::move(v)) {}
};

struct Event {
    std::string name;  // the "ev" of the event log
    std::vector<EventField> fields;

    // The field's value, or nullptr when absent.
    const FieldValue* field(std::string_view key) const;
    std::string text(std::string_view key) const;  // "" when absent or not a string
};

class EventSink {
  public:
    using Subscriber = std::function<void(const Event&)>;

    static int subscribe(Subscriber subscriber);
    static void unsubscribe(int id);
    static bool hasSubscribers();
    static void emit(std::string_view name, std::vector<EventField> fields = {});
};

// Keeps every event emitted while it lives; the tests' way to watch the engine.
class EventRecorder {
  public:
    EventRecorder();
    ~EventRecorder();
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> named(std::string_view name) const;
    void clear() { events_.clear(); }

  private:
    int id_;
    std::vector<Event> events_;
};

}  // namespace eng
