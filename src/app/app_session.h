#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio/audio_backend.h"
#include "engine/recent_record.h"
#include "platform/haptic_preset.h"

namespace engine {
class Runtime;
class World;
}  // namespace engine

namespace app {

struct AppOptions;

// One headless launch of the app after another on the same data folder: each launch runs on a
// runtime of its own (so every service starts as in a fresh process), with the stored settings
// opened, a world with the first scene of the build list, and a fixed frame time. Close is what
// quitting the app does (the world and then its runtime go: settings saved, every service client
// dropped), and the next launch gets a new runtime that keeps only the device's settings (folders,
// network, screen, link opener), so Restart behaves like closing and opening the app. The
// session's runtime is current from its construction to its destruction.
class AppSession {
  public:
    struct Settings {
        std::filesystem::path dataDir;    // empty: the default data folder
        std::filesystem::path assetsDir;  // empty: the bundled assets
        double frameTime = 1.0 / 60.0;
        uint64_t seed = 1;
        std::string remoteConfigSource;  // empty: the bundled file
        bool consentRegionEea = false;   // the consent SDK's form is required
        std::string crossPromotionUrl;   // empty: the splash scene's own
        std::string crossPromotionAccount;
    };

    static Settings FromOptions(const AppOptions& options);

    explicit AppSession(Settings settings);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // Starts the app from its first scene. False (after an error line) when the content cannot
    // be read; the session is then closed.
    bool Open();
    void Close();
    bool Restart();
    bool isOpen() const { return world_ != nullptr; }

    // Frames of the fixed frame time (the session must be open).
    void Step(long frames = 1);
    // Frames until `seconds` of game time have passed (at least one).
    long FramesFor(double seconds) const;

    engine::World& world() { return *world_; }
    double frameTime() const { return settings_.frameTime; }
    const Settings& settings() const { return settings_; }
    int launches() const { return launches_; }

    // What the player heard, felt and saw opened since the previous take, across restarts; of
    // each, at most the latest RecentRecord::DefaultCapacity entries.
    std::vector<engine::PlayedSound> TakePlayedSounds();
    std::vector<platform::HapticPreset> TakeHaptics();
    std::vector<std::string> TakeOpenedLinks();

  private:
    // Collects what this launch's recorders hold into the session's records.
    void KeepRecords();
    // The world and the runtime of this launch go; returns the device's settings they left.
    engine::App::Device EndLaunch();

    Settings settings_;
    std::unique_ptr<engine::Runtime> runtime_;  // outlives the world made on it
    std::unique_ptr<engine::World> world_;
    // What each launch's recorders collected, at every take and when the launch ends.
    engine::RecentRecord<engine::PlayedSound> sounds_;
    engine::RecentRecord<platform::HapticPreset> haptics_;
    engine::RecentRecord<std::string> links_;
    int launches_ = 0;
};

}  // namespace app
