#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine's log. Lines go to stderr (unless silenced) and to an in-memory capture that tests
// and the script driver read. Main thread only.
class Log {
  public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    static void SetStderrEnabled(bool enabled);
    static const std::deque<LogLine>& Captured();
    static void ClearCaptured();
    // Whether any captured line equals `text` / contains `fragment` (used by tests).
    static bool Contains(std::string_view fragment);
    static int ErrorCount();

    static const char* LevelName(LogLevel level);
};

}  // namespace engine
