/*
 * Checks how the loader turns the stored level and car numbers into a scene: a level instance, a
 * car on its mount and traffic on its lanes. A test stores its numbers and writes the templates it
 * needs first, then makes the scene and ticks the world, since the loader works from what it finds
 * at that point. Failures are observed through captured log lines as well as through the loader's
 * references. The fixture supplies the Car0 and Van templates, so tests add only the levels and
 * further cars.
 */
#include "game/gameplay/level_manager.h"

#include <gtest/gtest.h>

#include "engine/effects/particle_effect.h"
#include "game/gameplay/level_run_fixture.h"
#include "game/gameplay/player.h"

namespace levelruntest {
namespace {

using LevelManagerTest = LevelRunTest;

// The stored number beside the number expected to be loaded and written back. Numbers up to 9 stay
// as they are, while both 10 and 57 give 2, so the wrap is a jump to one fixed level and not a
// remainder, which would give 0 and 7.
struct WrapCase {
    const char* name;
    int stored, loaded;
};

class LevelManagerWrapTest : public LevelRunTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(LevelManagerWrapTest, LoadsTheStoredTemplateWrappingAfterTheTenth) {
    // Only the three templates the cases may load exist, so picking any other number would leave
    // no level and stop the test at the first assertion.
    for (int n : {0, 2, 9}) {
        LevelSpec spec;
        spec.name = "Level" + std::to_string(n);
        WriteLevel(spec);
    }
    GlobalValues::SetLevelNum(GetParam().stored);
    // The shown level number is stored apart from the loaded one and must keep its 10 even when
    // LevelNum is wrapped to 2.
    GlobalValues::SetLevelNumText(10);
    MakeScene();
    Frames(1);
    ASSERT_TRUE(loader_->instantiatedLevel);
    EXPECT_EQ(loader_->instantiatedLevel->name(), "Level" + std::to_string(GetParam().loaded));
    EXPECT_EQ(GlobalValues::LevelNum(), GetParam().loaded);
    EXPECT_EQ(GlobalValues::LevelNumText(), 10);
    EXPECT_TRUE(GlobalValues::levelInstantiated);
    // At the world origin, with the car on the mount.
    EXPECT_EQ(loader_->instantiatedLevel->transform().position(), glm::vec3(0.f));
    ASSERT_TRUE(loader_->instantiatedCar);
    EXPECT_EQ(loader_->instantiatedCar->transform().parent(),
              &loader_->instantiatedLevel->GetComponent<Level>()->car->transform());
    EXPECT_EQ(loader_->instantiatedCar->transform().localPosition(), glm::vec3(0.f));
}

INSTANTIATE_TEST_SUITE_P(Stored, LevelManagerWrapTest,
                         ::testing::Values(WrapCase{"FirstRun", 0, 0},
                                           WrapCase{"NineStaysNine", 9, 9},
                                           WrapCase{"TenWrapsToTwo", 10, 2},
                                           WrapCase{"FarBeyondWrapsToTwo", 57, 2}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Finds a lane of the current level by its path below the Traffic node. The level must be
// instantiated and the lane must exist, because both results are dereferenced unchecked.
engine::GameObject& LaneOf(LevelManager& loader, const char* name) {
    return loader.instantiatedLevel->transform().Find(std::string("Traffic/") + name)->gameObject();
}

TEST_F(LevelManagerTest, TwoLanesHoldSixCarsAfterFiveSecondsAtTheirOffsets) {
    LevelSpec spec;
    // Both cross the road far ahead of the standing car; each is 100 long: 10 s per round.
    spec.lanes = {Lane("Lane0", 100.f, 100.f), Lane("Lane1", 200.f, 100.f)};
    WriteLevel(spec);
    MakeScene();

    // Each car is checked in the frame it appears: it starts at j × 0.05 and has moved one frame.
    const float oneFrame = static_cast<float>(kFrame / 10.0);
    std::vector<double> spawnTimes;
    // Index of the first car not yet checked. The loader's list only needs to grow at its end for
    // each car to be examined once, in its first frame.
    size_t seen = 0;
    // Eight seconds leave three after the last expected spawn, so a further pair arriving at 7.5 s
    // would be noticed by the count below.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        Frames(1);
        const auto& cars = loader_->_instantiatedAiSpawnCars;
        for (; seen < cars.size(); ++seen) {
            spawnTimes.push_back(world_->time());
            engine::GameObject* car = cars[seen].get();
            ASSERT_NE(car, nullptr);
            // The list alternates between the lanes, so the index gives both values: car 5 is j =
            // 2 on Lane1, expected at 2 × 0.05 plus one frame of 1/600, about 0.1017.
            const int j = static_cast<int>(seen / 2);
            const char* lane = seen % 2 == 0 ? "Lane0" : "Lane1";
            EXPECT_EQ(car->transform().parent(), &LaneOf(*loader_, lane).transform()) << seen;
            auto* animator = car->GetComponent<engine::SplineAnimator>();
            EXPECT_EQ(animator->container(),
                      LaneOf(*loader_, lane).GetComponent<engine::SplineContainer>());
            EXPECT_NEAR(animator->normalizedTime(), static_cast<float>(j) * 0.05f + oneFrame, 1e-4f)
                << seen;
            EXPECT_NEAR(animator->duration(), 10.f, 1e-3f);
            EXPECT_EQ(animator->loopMode(), engine::SplineAnimator::LoopMode::Loop);
            EXPECT_TRUE(animator->IsPlaying());
        }
    }
    ASSERT_EQ(spawnTimes.size(), 6u);
    // Lane by lane in the same frames: the first frame, 2.5 s and 5 s later.
    const double first = spawnTimes[0];
    // The integer division pairs the cars: indices 0 and 1 are due at 0 s, 2 and 3 at 2.5 s, 4 and
    // 5 at 5 s.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(spawnTimes[i] - first, 2.5 * static_cast<double>(i / 2), 1e-6) << i;
}

TEST_F(LevelManagerTest, LevelSettingsOutOfRangeGiveTheDefaultRecord) {
    MakeScene();
    game::LevelSettings a, b;
    a.transitionDuration = 0.3f;
    b.transitionDuration = 0.7f;
    // Set after MakeScene, which fills the list with a single record of its own. Three different
    // durations tell which record was returned.
    loader_->levelSettingsList = {a, b};
    loader_->defaultLevelSettings.transitionDuration = 2.f;
    struct Case {
        int index;
        float transition;
        bool logged;
    };
    // With two records, 2 is the first index past the end and -1 the nearest below the start; 1
    // and 0 are the valid bounds and must log nothing.
    for (const Case& c :
         {Case{-1, 2.f, true}, Case{2, 2.f, true}, Case{1, 0.7f, false}, Case{0, 0.3f, false}}) {
        // Lines are counted per case, so those of the case before have to go first.
        engine::Log::ClearCaptured();
        EXPECT_EQ(loader_->GetLevelSettings(c.index).transitionDuration, c.transition) << c.index;
        EXPECT_EQ(CountLines("Level index out of range! Using default settings."), c.logged ? 1 : 0)
            << c.index;
    }
}

TEST_F(LevelManagerTest, AMissingLevelTemplateLeavesTheSceneWithoutLevelCarOrTraffic) {
    // No level template is written in this test, so any stored number would be missing. Each later
    // step must then log its own line once and give up instead of using a level that is not there.
    GlobalValues::SetLevelNum(7);
    MakeScene();
    Run(1.0);
    EXPECT_EQ(CountLines("Level not found: 7"), 1);
    EXPECT_FALSE(GlobalValues::levelInstantiated);
    EXPECT_EQ(CountLines("Cannot load car — level not instantiated yet!"), 1);
    EXPECT_EQ(CountLines("AI Cars Parent not found."), 1);
    EXPECT_FALSE(loader_->instantiatedCar);
    EXPECT_EQ(Level::Instance.get(), nullptr);
}

// A stored pair of numbers of which one is unusable, and the line that must be logged for it.
// Whichever is bad, both stored values have to read 0 afterwards.
struct DamagedSave {
    const char* name;
    int level, car;
    const char* line;
};

class LevelManagerDamagedSaveTest : public LevelRunTest,
                                    public ::testing::WithParamInterface<DamagedSave> {};

TEST_P(LevelManagerDamagedSaveTest, FallsBackToTheFirstLevelAndCar) {
    // Stored before StartLevel, which builds the scene and runs it. It also writes Level0, so the
    // fallback level exists, as Car0 does from the fixture's SetUp.
    GlobalValues::SetLevelNum(GetParam().level);
    GlobalValues::SetCarNum(GetParam().car);
    StartLevel();
    EXPECT_EQ(CountLines(GetParam().line), 1);
    EXPECT_EQ(GlobalValues::LevelNum(), 0);
    EXPECT_EQ(GlobalValues::CarNum(), 0);
    ASSERT_TRUE(loader_->instantiatedCar);
    EXPECT_EQ(loader_->instantiatedCar->name(), "Car0");
}

INSTANTIATE_TEST_SUITE_P(
    Stored, LevelManagerDamagedSaveTest,
    ::testing::Values(DamagedSave{"NegativeLevel", -1, 0,
                                  "Stored LevelNum -1 is not a level; level 0 is played"},
                      DamagedSave{"CarWithoutTemplate", 0, 9, "Car not found: 9; car 0 is driven"},
                      DamagedSave{"NegativeCar", 0, -3, "Car not found: -3; car 0 is driven"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LevelManagerTest, AMissingCarTemplateIsLoggedAndPlacesNoCar) {
    StartLevel();
    engine::Log::ClearCaptured();
    // The car placed by StartLevel is hidden and its reference cleared, so a reference found after
    // LoadCar could only come from that call.
    loader_->instantiatedCar->SetActive(false);
    loader_->instantiatedCar = nullptr;
    loader_->LoadCar(3);
    EXPECT_EQ(CountLines("Car not found: 3"), 1);
    EXPECT_FALSE(loader_->instantiatedCar);
    // The level runs on without a car: a press still drives the mount.
    Level::Instance->StartMoving();
    Run(0.5);
    EXPECT_GT(Level::Instance->roadAnimator->normalizedTime(), 0.f);
}

TEST_F(LevelManagerTest, SpawnNewCarReplacesTheCarOnTheMount) {
    WriteTemplate("Cars/Car1", CarJson("Car1"));
    Level* level = StartLevel();
    // Plain pointers to the first car and its smoke stay usable after the swap because the old car
    // is switched off and left under the mount, not destroyed.
    engine::GameObject* first = loader_->instantiatedCar.get();
    engine::GameObject* firstSmoke = level->smokeTrailParticle.get();
    GlobalValues::SetCarNum(1);
    loader_->SpawnNewCar();
    engine::GameObject* second = loader_->instantiatedCar.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "Car1");
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform().parent(), &level->car->transform());
    EXPECT_EQ(second->transform().parent(), &level->car->transform());
    // The run controller takes the smoke of the new car: driving puffs it, not the old one's.
    engine::GameObject* secondSmoke =
        second->GetComponent<game::Player>()->smokeTrailParticle.get();
    // Guards the checks that follow: if both cars shared one smoke node, they could not tell the
    // old from the new.
    ASSERT_NE(secondSmoke, firstSmoke);
    EXPECT_EQ(level->smokeTrailParticle.get(), secondSmoke);
    level->StartMoving();
    Frames(1);
    for (engine::GameObject* smoke : {firstSmoke, secondSmoke}) {
        for (const auto* puff : smoke->GetComponentsInChildren<engine::ParticleEffect>(true))
            EXPECT_EQ(puff->isPlaying(), smoke == secondSmoke)
                << smoke->transform().parent()->gameObject().name();
    }
    level->StopMoving();

    // A chosen car whose template is missing leaves no visible car; the old one stays current.
    GlobalValues::SetCarNum(4);
    loader_->SpawnNewCar();
    EXPECT_EQ(CountLines("Car not found: 4"), 1);
    EXPECT_EQ(loader_->instantiatedCar.get(), second);
    EXPECT_FALSE(second->activeSelf());
}

TEST_F(LevelManagerTest, ASecondLoaderRemovesItself) {
    StartLevel();
    auto* other = engine::GameObject::Create("Other")->AddComponent<LevelManager>();
    (void)other;
    // The removal is checked after one frame, and only the component has to go: the Other object
    // itself is still found by name.
    Frames(1);
    EXPECT_EQ(LevelManager::Instance.get(), loader_);
    EXPECT_EQ(engine::World::Current().FindByName("Other")->GetComponent<LevelManager>(), nullptr);
}

}  // namespace
}  // namespace levelruntest
