/*
 * Writes each log line to the console or stderr, unless that is switched off, and keeps a copy in
 * memory, so that code can later search the captured lines or ask how many errors came up. The
 * functions that write, read or clear share the one LogState that State returns.
 */
#include "engine/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>

namespace engine {
namespace {

struct LogState {
    bool toStderr = true;
    std::deque<LogLine> captured;
    int errors = 0;
};

LogState& State() {
    // Built on first use, so logging works even from another static's constructor.
    static LogState state;
    return state;
}

// Keeps a long headless run from growing the capture without bound.
constexpr size_t kMaxCaptured = 20000;

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.toStderr) {
#ifdef __EMSCRIPTEN__
        // The page's console, at the line's level (stderr would make every line an error).
        const int flags = EM_LOG_CONSOLE | (level == LogLevel::Error     ? EM_LOG_ERROR
                                            : level == LogLevel::Warning ? EM_LOG_WARN
                                                                         : 0);
        emscripten_log(flags, "[%s] %.*s", LevelName(level), static_cast<int>(text.size()),
                       text.data());
#else
        // The precision bounds the print, as a string_view need not end in a null byte.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()),
                     text.data());
#endif
    }
    // Counted apart from the capture, so an error whose line has been dropped still counts.
    if (level == LogLevel::Error) ++s.errors;
    // At 20000 lines the oldest goes before the new one is added.
    if (s.captured.size() >= kMaxCaptured) s.captured.pop_front();
    s.captured.push_back({level, std::string(text)});
}

void Log::SetStderrEnabled(bool enabled) {
    State().toStderr = enabled;
}

const std::deque<LogLine>& Log::Captured() {
    return State().captured;
}

void Log::ClearCaptured() {
    State().captured.clear();
    State().errors = 0;
}

bool Log::Contains(std::string_view fragment) {
    for (const LogLine& line : State().captured) {
        if (line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

int Log::ErrorCount() {
    return State().errors;
}

}  // namespace engine
