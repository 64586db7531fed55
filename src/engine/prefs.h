#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/file_system.h"
#include "engine/prefs_store.h"

namespace engine {

// The current runtime's prefs store, as game code reaches it: `Prefs::GetInt("LevelNum", 1)`.
// Opened on the app's data folder at first use unless `Open` chose another folder before.
class Prefs {
  public:
    // (Re)opens the store on `folder`, saving the pending changes of the one open before.
    static PrefsStore& Open(const std::filesystem::path& folder,
                            FileSystem& fs = FileSystem::Default());
    static PrefsStore& Store();
    // Saves pending changes and closes the store (the next use opens it again).
    static void Close();
    static bool IsOpen();

    static int GetInt(std::string_view key, int defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) {
        Store().SetString(key, value);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
    // For the world's frame: does nothing while no store is open.
    static void Update(double realTimeSeconds);
};

}  // namespace engine
