/*
 * Passes progress numbers straight to and from the stored settings, each under its own key, with 0
 * or, for cash, DefaultCash when nothing is stored. Values are not range-checked here, so callers
 * must pass sensible ones.
 */
#include "game/gameplay/global_values.h"

#include "engine/prefs.h"

namespace game {

int GlobalValues::LevelNum() {
    return engine::Prefs::GetInt(LevelNumKey, 0);
}

void GlobalValues::SetLevelNum(int value) {
    engine::Prefs::SetInt(LevelNumKey, value);
}

int GlobalValues::LevelNumText() {
    return engine::Prefs::GetInt(LevelNumTextKey, 0);
}

void GlobalValues::SetLevelNumText(int value) {
    engine::Prefs::SetInt(LevelNumTextKey, value);
}

int GlobalValues::CarNum() {
    return engine::Prefs::GetInt(CarNumKey, 0);
}

void GlobalValues::SetCarNum(int value) {
    engine::Prefs::SetInt(CarNumKey, value);
}

int GlobalValues::Cash() {
    return engine::Prefs::GetInt(CashKey, DefaultCash);
}

void GlobalValues::SetCash(int value) {
    engine::Prefs::SetInt(CashKey, value);
}

}  // namespace game
