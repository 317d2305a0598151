/*
 * Builds each event once, writes it as a JSON line when a stream is set, then hands the same event
 * to the listeners. The append helpers do the formatting: they escape text and choose the JSON
 * form from the type a value holds. The recorder is an ordinary listener on the one shared trace,
 * added in its constructor and removed in its destructor.
 */
#include "engine/trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace tp {
namespace {

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v) {
    // JSON has no NaN or infinity, so null keeps the line parseable.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[64];
    // Gives the shortest text that reads back as the same double, whatever the locale; 64
    // characters are ample for that.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void appendValue(std::string& out, const TraceValue& v) {
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        out += std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&v)) {
        appendNumber(out, *d);
    } else if (auto* b = std::get_if<bool>(&v)) {
        out += *b ? "true" : "false";
    } else {
        appendJsonString(out, std::get<std::string>(v));
    }
}

}  // namespace

// The first match wins if a key repeats. The pointer leads into fields, so it lasts only while
// they stay unchanged.
const TraceValue* TraceEvent::field(std::string_view key) const {
    for (const auto& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

std::string TraceEvent::text(std::string_view key) const {
    const TraceValue* v = field(key);
    if (v == nullptr) return {};
    if (auto* s = std::get_if<std::string>(v)) return *s;
    return {};
}

// Nothing is converted: a double or bool field gives 0, just as a missing one does.
std::int64_t TraceEvent::integer(std::string_view key) const {
    const TraceValue* v = field(key);
    if (v == nullptr) return 0;
    if (auto* i = std::get_if<std::int64_t>(v)) return *i;
    return 0;
}

std::string formatTraceLine(const TraceEvent& event) {
    std::string out = "{\"t\":";
    // Times are printed rounded to microseconds so that float noise never reaches the bytes.
    appendNumber(out, std::round(event.t * 1e6) / 1e6);
    out += ",\"frame\":";
    out += std::to_string(event.frame);
    out += ",\"ev\":";
    appendJsonString(out, event.ev);
    for (const auto& f : event.fields) {
        out += ',';
        appendJsonString(out, f.key);
        out += ':';
        appendValue(out, f.value);
    }
    out += '}';
    return out;
}

void Trace::emit(std::string_view ev, TraceFields fields) {
    if (!enabled()) return;
    TraceEvent event{t_, frame_, std::string(ev), std::move(fields)};
    if (out_ != nullptr) {
        // Flushed line by line: a killed game leaves every line it reported.
        *out_ << formatTraceLine(event) << '\n' << std::flush;
    }
    // Copy: a listener may remove itself.
    auto listeners = listeners_;
    // A listener added during this loop first hears the next event; one removed during it still
    // gets this one.
    for (auto& l : listeners)
        l.second(event);
}

int Trace::addListener(std::function<void(const TraceEvent&)> listener) {
    // Ids count up and are not handed out again, so a stale id cannot remove a later listener.
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Trace::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

Trace& trace() {
    static Trace instance;
    return instance;
}

// The listener captures this, which is why a recorder cannot be copied.
TraceRecorder::TraceRecorder()
    : id_(trace().addListener([this](const TraceEvent& e) { events_.push_back(e); })) {}

TraceRecorder::~TraceRecorder() {
    trace().removeListener(id_);
}

std::vector<TraceEvent> TraceRecorder::named(std::string_view ev) const {
    std::vector<TraceEvent> out;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(out),
                 [ev](const TraceEvent& e) { return e.ev == ev; });
    return out;
}

}  // namespace tp
