// Helpers shared by the device tests: a temp folder, an environment variable set for one test,
// and the log lines written while a test runs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace tp::testing_support {

using tp::test::TempDir;

// Sets (or, with nullopt, unsets) one environment variable and restores the old value after.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        apply(value);
    }
    ~ScopedEnv() { apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Every log line of one level written while alive.
class LogLines {
  public:
    explicit LogLines(LogLevel level)
        : id_(addLogSink([this, level](LogLevel l, std::string_view text) {
              if (l == level) lines_.emplace_back(text);
          })) {}
    ~LogLines() { removeLogSink(id_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    int id_;
    std::vector<std::string> lines_;
};

}  // namespace tp::testing_support
