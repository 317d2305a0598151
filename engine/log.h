// A tiny logger. Every log line of the game goes through here: to stderr (unless silenced) and
// to every registered sink, so the trace and tests see exactly what a player's terminal shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tp {

enum class LogLevel { Debug, Info, Warning, Error };

const char* logLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

// Registers a sink and returns its id for removeLogSink. Sinks run on the calling thread.
int addLogSink(LogSink sink);
void removeLogSink(int id);

// Lines below this level are not written to stderr (sinks still get every line).
void setStderrLogLevel(LogLevel level);

void logMessage(LogLevel level, std::string_view text);
inline void logDebug(std::string_view text) {
    logMessage(LogLevel::Debug, text);
}
inline void logInfo(std::string_view text) {
    logMessage(LogLevel::Info, text);
}
inline void logWarning(std::string_view text) {
    logMessage(LogLevel::Warning, text);
}
inline void logError(std::string_view text) {
    logMessage(LogLevel::Error, text);
}

}  // namespace tp
