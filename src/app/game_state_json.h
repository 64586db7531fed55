#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace app {

class AppSession;

// The script driver's picture of the running game as one JSON object (its fields are listed in
// the README), and a hash of it by which two runs are compared.
class GameStateJson {
  public:
    // Reads the open session; the sounds, haptics and links are those since the previous
    // capture. The object carries its own "hash".
    static nlohmann::json Capture(AppSession& session);
    // The same without the sounds, haptics and links, which depend on the host's devices (a
    // window sends them to the sound card, a controller and the browser, not to the recorders),
    // and without the "hash": what a recorded session is checked by. Reads only.
    static nlohmann::json CaptureGame(engine::World& world);
    // Hash(CaptureGame(world)).
    static std::string GameHash(engine::World& world);

    // FNV-1a over the compact text of `state` without its "hash" member (nor the driver's
    // "line", "command" and "ok"), as 16 hex digits.
    static std::string Hash(const nlohmann::json& state);
    // 64-bit FNV-1a of `bytes`, continuing from `h`.
    static constexpr uint64_t kFnvStart = 1469598103934665603ull;
    static uint64_t Fnv1a(std::string_view bytes, uint64_t h = kFnvStart);
    static std::string HexDigits(uint64_t h);

    // Compact JSON text; bytes that are not UTF-8 (stored texts may hold any) become U+FFFD.
    static std::string Text(const nlohmann::json& value);

    // Names of objects reported as panels end with one of these.
    static bool IsPanelName(const std::string& name);
};

}  // namespace app
