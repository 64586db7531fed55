#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

class AppSession;

// The script driver's picture of the running game as one JSON object (its fields are listed in
// the README), and a hash of it by which two runs are compared.
class GameStateJson {
  public:
    // Reads the open session; the sounds, haptics and links are those since the previous
    // capture. The object carries its own "hash".
    static nlohmann::json Capture(AppSession& session);

    // FNV-1a over the compact text of `state` without its "hash" member (nor the driver's
    // "line", "command" and "ok"), as 16 hex digits.
    static std::string Hash(const nlohmann::json& state);

    // Compact JSON text; bytes that are not UTF-8 (stored texts may hold any) become U+FFFD.
    static std::string Text(const nlohmann::json& value);

    // Names of objects reported as panels end with one of these.
    static bool IsPanelName(const std::string& name);
};

}  // namespace app
