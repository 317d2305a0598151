// Collects the warnings logged while it is alive, for the audio tests that check a bad value is
// reported once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace tp::testing_audio {

class WarningLog {
  public:
    WarningLog()
        : id_(addLogSink([this](LogLevel level, std::string_view text) {
              if (level == LogLevel::Warning) lines.emplace_back(text);
          })) {}
    ~WarningLog() { removeLogSink(id_); }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
    std::vector<std::string> lines;

  private:
    int id_;
};

}  // namespace tp::testing_audio
