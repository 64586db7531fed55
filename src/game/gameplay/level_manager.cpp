/*
 * Assembles a run from templates looked up by number. Start first repairs the stored level and car
 * numbers, then instantiates the level, puts the car on its mount and starts one spawning routine
 * for each traffic lane. That order is needed, because LoadCar and LoadAiCars reach the mount and
 * the lanes through the Level component of instantiatedLevel, which LoadLevel fills. A step that
 * fails logs it and returns, so later steps must cope with an empty reference. GetLevelSettings
 * stands apart from this and serves tuning records by index.
 */
#include "game/gameplay/level_manager.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/random.h"
#include "engine/reflection.h"
#include "engine/resources.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
#include "game/gameplay/follow_look_at.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level.h"
#include "game/gameplay/single_instance.h"

namespace game {
namespace {

// The highest number that is still loaded as stored: 9 stays 9, while 10 or more becomes 2.
constexpr int HighestLevelNum = 9;
constexpr int WrappedLevelNum = 2;
constexpr int CarsPerLane = 3;
constexpr float DelayBetweenCars = 2.5f;
constexpr float LaneOffsetStep = 0.05f;
constexpr float TrafficSpeed = 10.f;

// A template that is absent gives no error line of its own: the caller says what is missing.
std::shared_ptr<const engine::Prefab> LoadTemplate(const std::string& path) {
    return engine::Resources::Exists(path) ? engine::Resources::Load(path) : nullptr;
}

// Gives null both for an empty reference and for a root without a Level component, so callers need
// only one check.
Level* LevelOf(const engine::Ref<engine::GameObject>& level) {
    engine::GameObject* object = level.get();
    return object ? object->GetComponent<Level>() : nullptr;
}

}  // namespace

void LevelManager::Awake() {
    ClaimInstance(Instance, *this);
}

void LevelManager::Start() {
    // A damaged save must not leave the game without a level or a car on every launch: a level
    // number below zero, or a car without a template, falls back to the first one (always free).
    const int levelNum = GlobalValues::LevelNum();
    if (levelNum > HighestLevelNum) {
        GlobalValues::SetLevelNum(WrappedLevelNum);
    } else if (levelNum < 0) {
        engine::Log::Error("Stored LevelNum " + std::to_string(levelNum) +
                           " is not a level; level 0 is played");
        GlobalValues::SetLevelNum(0);
    }
    // The number is read again here, so a repair made above takes effect in this same launch.
    LoadLevel(GlobalValues::LevelNum());
    const int carNum = GlobalValues::CarNum();
    // Car 0 is not probed because it is the fallback itself; if its template is absent too,
    // LoadCar logs that and no car is placed.
    if (carNum != 0 && !LoadTemplate("Cars/Car" + std::to_string(carNum))) {
        engine::Log::Error("Car not found: " + std::to_string(carNum) + "; car 0 is driven");
        GlobalValues::SetCarNum(0);
    }
    LoadCar(GlobalValues::CarNum());
    LoadAiCars();
}

void LevelManager::LoadLevel(int levelNum) {
    const auto prefab = LoadTemplate("Levels/Level" + std::to_string(levelNum));
    if (!prefab) {
        engine::Log::Error("Level not found: " + std::to_string(levelNum));
        // instantiatedLevel keeps its former value on this path, so the flag is what tells of the
        // failure. In Start the reference is then still empty, and LoadCar stops at its first
        // check.
        GlobalValues::levelInstantiated = false;
        return;
    }
    instantiatedLevel = prefab->Instantiate(glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    GlobalValues::levelInstantiated = true;
}

void LevelManager::LoadCar(int carNum) {
    if (!instantiatedLevel) {
        engine::Log::Error("Cannot load car — level not instantiated yet!");
        return;
    }
    Level* level = LevelOf(instantiatedLevel);
    engine::GameObject* mount = level ? level->car.get() : nullptr;
    if (!mount) {
        engine::Log::Error("Cannot load car — the level has no car mount!");
        return;
    }
    const auto prefab = LoadTemplate("Cars/Car" + std::to_string(carNum));
    if (!prefab) {
        engine::Log::Error("Car not found: " + std::to_string(carNum));
        return;
    }
    // As a child of the mount, the car is carried along the road without an animator of its own.
    engine::GameObject* car = prefab->Instantiate(&mount->transform());
    instantiatedCar = car;
    level->BindSmokeTrail(car);
    // Clears the local offset and turn of the new root, so that the car sits exactly on the mount.
    // The quaternion is written w first, which makes 1, 0, 0, 0 no rotation.
    car->transform().setLocalPosition(glm::vec3(0.f));
    car->transform().setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    if (FollowLookAt* camera = FollowLookAt::Instance.get()) camera->SetTarget(&car->transform());
}

void LevelManager::SpawnNewCar() {
    // The former car is switched off, not destroyed; LoadCar then points instantiatedCar at its
    // successor.
    if (engine::GameObject* car = instantiatedCar.get()) car->SetActive(false);
    LoadCar(GlobalValues::CarNum());
}

void LevelManager::LoadAiCars() {
    Level* level = LevelOf(instantiatedLevel);
    engine::GameObject* lanes = level ? level->aiCarsParent.get() : nullptr;
    if (!lanes) {
        engine::Log::Warning("AI Cars Parent not found.");
        return;
    }
    // A lane routine may add objects elsewhere, never under the traffic root, so the walk holds.
    for (const auto& lane : lanes->children()) {
        // Each lane gets its own routine, so the lanes fill side by side.
        StartRoutine(SpawnCarsOnSpline(lane.get(), lane->GetComponent<engine::SplineContainer>(),
                                       DelayBetweenCars));
    }
}

// The references are parameters by value because the routine outlives the call that starts it. The
// game manager and the lane are looked at afresh on each pass, since either may have gone during
// the wait.
engine::Routine LevelManager::SpawnCarsOnSpline(
    engine::Ref<engine::GameObject> splineRoot,
    engine::Ref<engine::SplineContainer> splineContainer, float delayBetweenCars) {
    for (int j = 0; j < CarsPerLane; ++j) {
        GameManager* game = GameManager::Instance.get();
        if (!game || game->AiCars.empty()) {
            engine::Log::Error("No traffic car templates: the lane '" +
                               (splineRoot ? splineRoot->name() : std::string("?")) +
                               "' stays empty.");
            co_return;
        }
        if (!splineRoot) co_return;
        // The pick is used directly as an index, so the integer Range has to exclude its upper
        // bound: four templates give 0 to 3.
        const int pick = engine::Random::Default().Range(0, static_cast<int>(game->AiCars.size()));
        // An empty template entry leaves this turn without a car, but the wait below still
        // follows, so a lane can end up with fewer than three.
        if (const auto prefab = game->AiCars[static_cast<size_t>(pick)].get()) {
            engine::GameObject* car = prefab->Instantiate(&splineRoot->transform());
            // Recorded so that a crash can pause the traffic: the player car's crash routine walks
            // this list.
            _instantiatedAiSpawnCars.emplace_back(car);
            car->transform().setLocalPosition(glm::vec3(0.f));
            car->transform().setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
            if (auto* animator = car->GetComponent<engine::SplineAnimator>()) {
                animator->setContainer(splineContainer);
                animator->setMethod(engine::SplineAnimator::Method::Time);
                // The cars start at 0, 0.05 and 0.1 of the lane. On a lane of 200 units the second
                // starts at 10 units, when the first, 2.5 seconds on its way, is at about 25.
                animator->setNormalizedTime(std::clamp(static_cast<float>(j) * LaneOffsetStep, 0.f, 1.f));
                animator->setLoopMode(engine::SplineAnimator::LoopMode::Loop);
                const float length = splineContainer ? splineContainer->CalculateLength() : 0.f;
                // Deriving the duration from the length gives the same pace on every lane: 200
                // units take 20 seconds a lap, 50 units take 5.
                animator->setDuration(length / TrafficSpeed);
                animator->Play();
            }
        }
        co_await engine::WaitSeconds{delayBetweenCars};
    }
}

// The result refers to a record held by this component, so a caller must not keep it across a
// change to levelSettingsList.
const LevelSettings& LevelManager::GetLevelSettings(int levelIndex) const {
    if (levelIndex >= 0 && levelIndex < static_cast<int>(levelSettingsList.size()))
        return levelSettingsList[static_cast<size_t>(levelIndex)];
    engine::Log::Info("Level index out of range! Using default settings.");
    return defaultLevelSettings;
}

void LevelManager::Describe(engine::TypeBuilder<LevelManager>& t) {
    t.Field("levelSettingsList", &LevelManager::levelSettingsList)
        .Field("defaultLevelSettings", &LevelManager::defaultLevelSettings)
        .Op("LoadLevel", &LevelManager::LoadLevel)
        .Op("LoadCar", &LevelManager::LoadCar)
        .Op("SpawnNewCar", &LevelManager::SpawnNewCar)
        .Op("LoadAiCars", &LevelManager::LoadAiCars);
}

}  // namespace game
