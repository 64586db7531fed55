#pragma once

#include <string_view>

#include "engine/run_static.h"

namespace game {

// The player's progress in the stored settings, with the defaults of a fresh installation. No
// cache: every read goes to the store and every write replaces the stored value at once (the
// store's own policy takes it to disk).
class GlobalValues {
  public:
    GlobalValues() = delete;

    // Zero-based level template to load ("Levels/Level" + n); analytics names send n + 1.
    static int LevelNum();
    static void SetLevelNum(int value);
    // Zero-based count of levels won; the screen shows "Level " + (n + 1).
    static int LevelNumText();
    static void SetLevelNumText(int value);
    // Zero-based chosen car template ("Cars/Car" + n).
    static int CarNum();
    static void SetCarNum(int value);
    // The player's cash; a first run has 50.
    static int Cash();
    static void SetCash(int value);

    // Set by the level loader once the level template was (or was not) instantiated. Lives for
    // the whole run, across scene reloads.
    inline static engine::RunStatic<bool> levelInstantiated{false};

  private:
    static constexpr std::string_view LevelNumKey = "LevelNum";
    static constexpr std::string_view LevelNumTextKey = "LevelNumText";
    static constexpr std::string_view CarNumKey = "CarNum";
    static constexpr std::string_view CashKey = "Cash";
    static constexpr int DefaultCash = 50;
};

}  // namespace game
