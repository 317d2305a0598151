// The log lines written while alive, taken from the logger's sinks: by default every line from
// Info up. A range of levels narrows it; LogCapture::only(LogLevel::Warning) keeps the warnings
// alone, and LogCapture(LogLevel::Debug) keeps every line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace tp::test {

class LogCapture {
  public:
    explicit LogCapture(LogLevel atLeast = LogLevel::Info, LogLevel atMost = LogLevel::Error)
        : sink_(addLogSink([this, atLeast, atMost](LogLevel level, std::string_view text) {
              if (level < atLeast || level > atMost) return;
              levels_.push_back(level);
              lines_.emplace_back(text);
          })) {}
    // The lines of one level and no other.
    static LogCapture only(LogLevel level) { return LogCapture(level, level); }
    ~LogCapture() { removeLogSink(sink_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // The level of each line, in the same order.
    const std::vector<LogLevel>& levels() const { return levels_; }

    // How many lines contain part.
    int countContaining(std::string_view part) const {
        int n = 0;
        for (const std::string& line : lines_)
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }
    // Every line, each ending in a newline: for a failure or skip message.
    std::string text() const {
        std::string all;
        for (const std::string& line : lines_)
            all += line + "\n";
        return all;
    }
    // Forgets the lines so far; later lines are still recorded.
    void clear() {
        lines_.clear();
        levels_.clear();
    }

  private:
    // Declared before the sink, so they exist for as long as it is registered.
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
    int sink_;
};

}  // namespace tp::test
