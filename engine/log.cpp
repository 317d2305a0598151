/*
 * Writes a message to stderr if its level reaches the threshold, then passes it to the registered
 * sinks whatever its level. One mutex guards the sink list, the id counter and the threshold.
 * Sinks receive the text as given; only the stderr line is escaped.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/printable_text.h"

namespace tp {
namespace {

struct Logger {
    std::mutex mutex;
    std::vector<std::pair<int, LogSink>> sinks;
    // Ids count up and are not reused, so removing an old id twice cannot hit a newer sink.
    int nextId = 1;
    LogLevel stderrLevel = LogLevel::Info;
};

Logger& logger() {
    // Built on first use, so a static initialiser in another source file can already log.
    static Logger instance;
    return instance;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

int addLogSink(LogSink sink) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    int id = l.nextId++;
    l.sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    std::erase_if(l.sinks, [id](const auto& entry) { return entry.first == id; });
}

void setStderrLogLevel(LogLevel level) {
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    l.stderrLevel = level;
}

void logMessage(LogLevel level, std::string_view text) {
    Logger& l = logger();
    std::vector<LogSink> sinks;
    {
        std::lock_guard lock(l.mutex);
        if (level >= l.stderrLevel) {
            // Log lines quote file names and data values: printed escaped.
            std::fprintf(stderr, "[%s] %s\n", logLevelName(level), printable(text).c_str());
        }
        // Works on a copy: a sink removed after this point still gets this message, and one added
        // by a sink first hears the next.
        for (auto& entry : l.sinks)
            sinks.push_back(entry.second);
    }
    // Sinks run outside the lock so a sink may log or add sinks itself.
    for (auto& sink : sinks)
        sink(level, text);
}

}  // namespace tp
