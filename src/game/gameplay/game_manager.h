#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/prefab_ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Whether the main game screen passes press and release on to the run controller.
enum class GameState : int32_t { GameResume = 0, GamePause = 1 };

// Decides the end of a run (win or fail) and holds the game state that gates the player's input
// and the traffic templates that the level loader spawns from.
//
// Design-time field: "AiCars" (resource paths of traffic templates, e.g. "Traffic/Van").
// Operations: GameFail, GameWin.
class GameManager : public engine::Component {
  public:
    inline static engine::Ref<GameManager> Instance;

    GameState currentState = GameState::GameResume;
    std::vector<engine::PrefabRef> AiCars;

    // Fail sound, "Level_<n>_Fail", pause, fail panel.
    void GameFail();
    // Win sound, pause, "Level_<n>_Win", interstitial request, win panel.
    void GameWin();

    void Awake() override;
    void Start() override;

    static void Describe(engine::TypeBuilder<GameManager>& t);
};

}  // namespace game
