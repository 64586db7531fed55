/*
 * Ends a run: either outcome plays its sound, sends an analytics event, sets the paused state and
 * opens its panel, and a win also requests an interstitial. An absent ads manager or screen is
 * skipped, and the state changes regardless.
 */
#include "game/gameplay/game_manager.h"

#include <string>

#include "engine/game_object.h"
#include "engine/reflection.h"
#include "game/ads/ads_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/single_instance.h"
#include "game/gameplay/sound_manager.h"
#include "game/screens/ui_manager.h"
#include "game/services/analytics_manager.h"

ENGINE_ENUM_NAMES(game::GameState, {"GameResume", game::GameState::GameResume},
                  {"GamePause", game::GameState::GamePause});

namespace game {
namespace {

// "Level_<LevelNum + 1><suffix>": the template number, which differs from the shown one after
// the wrap.
void LogLevelEvent(const char* suffix) {
    // A stored level of 4 with "_Win" gives "Level_5_Win".
    AnalyticsManager::TriggerFirebaseEvent("Level_" + std::to_string(GlobalValues::LevelNum() + 1) +
                                           suffix);
}

// Takes a pointer to member so that both panels share the checks; a missing screen or an unset
// panel shows nothing.
void ShowPanel(engine::Ref<engine::GameObject> UIManager::*panel) {
    UIManager* screen = UIManager::Instance.get();
    if (engine::GameObject* object = screen ? (screen->*panel).get() : nullptr)
        object->SetActive(true);
}

}  // namespace

void GameManager::Awake() {
    ClaimInstance(Instance, *this);
}

void GameManager::Start() {
    // Replaces whatever value the design-time field gave the state.
    currentState = GameState::GameResume;
}

void GameManager::GameFail() {
    SoundManager::Play(&SoundManager::gameFailSource);
    LogLevelEvent("_Fail");
    currentState = GameState::GamePause;
    ShowPanel(&UIManager::gameFailPanel);
}

void GameManager::GameWin() {
    SoundManager::Play(&SoundManager::gameWinSource);
    currentState = GameState::GamePause;
    LogLevelEvent("_Win");
    if (AdsManager* ads = AdsManager::Instance.get()) {
        // The event is sent only when this callback runs, and the panel below is shown without
        // waiting for it.
        ads->ShowInterstitial([](const std::string&) {
            AnalyticsManager::TriggerFirebaseEvent("Interstitial_Ad_Show_LevelWin");
        });
    }
    ShowPanel(&UIManager::gameWinPanel);
}

void GameManager::Describe(engine::TypeBuilder<GameManager>& t) {
    t.Field("currentState", &GameManager::currentState)
        .Field("AiCars", &GameManager::AiCars)
        .Op("GameFail", &GameManager::GameFail)
        .Op("GameWin", &GameManager::GameWin);
}

}  // namespace game
