#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace test {

// How many captured log lines equal `text` exactly.
inline int CountLines(std::string_view text) {
    int n = 0;
    for (const engine::LogLine& line : engine::Log::Captured())
        n += line.text == text;
    return n;
}

// The captured lines that start with `prefix`, in order.
inline std::vector<std::string> LinesStartingWith(std::string_view prefix) {
    std::vector<std::string> out;
    for (const engine::LogLine& line : engine::Log::Captured()) {
        if (line.text.starts_with(prefix)) out.push_back(line.text);
    }
    return out;
}

// Analytics events as the analytics module logs them once initialised.
inline int CountEvents(const std::string& name) {
    return CountLines("Firebase Event Triggered : " + name);
}

}  // namespace test
