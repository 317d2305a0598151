// The trace: one JSON line per notable event, how tests, benchmarks and scripts see the whole
// game from outside. Every line carries "t" (simulated seconds since start, unscaled), "frame"
// and "ev" (the event name), then the event's own fields in the order given. Field names are a
// public contract documented in the README: add events, never rename them.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tp {

using TraceValue = std::variant<std::int64_t, double, bool, std::string>;

struct TraceField {
    std::string key;
    TraceValue value;
    TraceField(std::string k, int v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, std::int64_t v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, double v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, float v) : key(std::move(k)), value(static_cast<double>(v)) {}
    TraceField(std::string k, bool v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    TraceField(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
};

using TraceFields = std::vector<TraceField>;

struct TraceEvent {
    double t = 0;
    std::int64_t frame = 0;
    std::string ev;
    TraceFields fields;
    // Value of a field by key, or nullptr.
    const TraceValue* field(std::string_view key) const;
    std::string text(std::string_view key) const;      // string field or ""
    std::int64_t integer(std::string_view key) const;  // int field or 0
};

// Formats one event as its JSON line (no newline). Deterministic: the same event gives the same
// bytes on every run and machine.
std::string formatTraceLine(const TraceEvent& event);

class Trace {
  public:
    // True when anybody listens; callers may skip building fields when false.
    bool enabled() const { return out_ != nullptr || !listeners_.empty(); }

    void emit(std::string_view ev, TraceFields fields = {});

    // Where lines go: a stream (stdout or a file) or nowhere (nullptr). Not owned.
    void setOutput(std::ostream* out) { out_ = out; }
    // Listeners receive every event as a value; tests use them to assert on the trace.
    int addListener(std::function<void(const TraceEvent&)> listener);
    void removeListener(int id);

    // The runtime sets the clock the lines are stamped with.
    void setTime(double t, std::int64_t frame) {
        t_ = t;
        frame_ = frame;
    }

  private:
    std::ostream* out_ = nullptr;
    std::vector<std::pair<int, std::function<void(const TraceEvent&)>>> listeners_;
    int nextListener_ = 1;
    double t_ = 0;
    std::int64_t frame_ = 0;
};

// The process-wide trace. Main thread only.
Trace& trace();

// Records every event while alive; the usual way for a test to read the trace.
class TraceRecorder {
  public:
    TraceRecorder();
    ~TraceRecorder();
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;
    const std::vector<TraceEvent>& events() const { return events_; }
    // Events with this name, in order.
    std::vector<TraceEvent> named(std::string_view ev) const;
    void clear() { events_.clear(); }

  private:
    int id_;
    std::vector<TraceEvent> events_;
};

}  // namespace tp
