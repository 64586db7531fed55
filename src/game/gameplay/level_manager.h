#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/gameplay/level_settings.h"

namespace engine {
class GameObject;
class SplineContainer;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Builds a run when the game scene starts: the level template and the chosen car from the saved
// progress, the camera on the car, and three looping traffic cars per lane. Hands each level its
// tuning record and swaps the car when another one is chosen.
//
// Design-time fields: "levelSettingsList" (records indexed by each level's "levelIndex"),
// "defaultLevelSettings". Operations: LoadLevel(int), LoadCar(int), SpawnNewCar, LoadAiCars.
class LevelManager : public engine::Component {
  public:
    inline static engine::Ref<LevelManager> Instance;

    std::vector<LevelSettings> levelSettingsList;
    // Used when a level's index is out of range.
    LevelSettings defaultLevelSettings;
    // The level instance; its root carries Level.
    engine::Ref<engine::GameObject> instantiatedLevel;
    // The current player car; its root carries Player.
    engine::Ref<engine::GameObject> instantiatedCar;
    // Every traffic car of this run, in spawn order. Never shrinks.
    std::vector<engine::Ref<engine::GameObject>> _instantiatedAiSpawnCars;

    // "Levels/Level" + n at the world origin; logs "Level not found: n" when missing.
    void LoadLevel(int levelNum);
    // "Cars/Car" + n on the level's car mount, followed by the camera.
    void LoadCar(int carNum);
    // Deactivates the current car and loads the stored choice.
    void SpawnNewCar();
    // Starts filling every lane under the level's traffic root.
    void LoadAiCars();
    // The record at levelIndex, or the default one (with a log line) when out of range.
    const LevelSettings& GetLevelSettings(int levelIndex) const;

    void Awake() override;
    void Start() override;

    static void Describe(engine::TypeBuilder<LevelManager>& t);

  private:
    // One lane: three cars from GameManager's templates, delayBetweenCars seconds apart.
    engine::Routine SpawnCarsOnSpline(engine::Ref<engine::GameObject> splineRoot,
                                      engine::Ref<engine::SplineContainer> splineContainer,
                                      float delayBetweenCars);
};

}  // namespace game
