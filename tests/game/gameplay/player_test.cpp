/*
 * Runs a car through a loaded level and checks what each contact sets off: a crash stops the
 * traffic and fails the level, a checkpoint stops the car and sends the passenger. The run tests
 * write JSON templates, start the level, tick until the contact frame and then follow the delayed
 * steps by game time. The later tests need no level: they place a car and a box in a bare world,
 * or call Player directly, to pin down the side of a hit, the particle effects and the recoil.
 */
#include "game/gameplay/player.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/effects/particle_effect.h"
#include "engine/physics/collider.h"
#include "engine/transform.h"
#include "engine/tween/tween_animation.h"
#include "game/gameplay/level_run_fixture.h"
#include "game/gameplay/passenger.h"

namespace levelruntest {
namespace {

using game::Passenger;
using game::Player;

// A car with every effect of a shipped one: checkpoint burst (with a spark child), smoke, blast,
// money and two wheels.
constexpr const char* kCarJson = R"({"name": "Car0",
  "components": [{"type": "Player", "checkpointParticle": "Burst", "smokeTrailParticle": "Smoke",
                  "blastParticle": "Blast", "winMoneyParticle": "Money",
                  "allWheels": ["WheelL", "WheelR"]},
                 {"type": "Collider", "isTrigger": true, "size": [2, 1, 4]}],
  "children": [
    {"name": "Smoke", "children": [
      {"name": "Puff", "components": [{"type": "ParticleEffect", "playOnAwake": false}]}]},
    {"name": "Burst", "components": [{"type": "ParticleEffect", "playOnAwake": false, "loop": false}],
     "children": [{"name": "Spark", "components": [{"type": "ParticleEffect", "playOnAwake": false,
                                                    "loop": false}]}]},
    {"name": "Blast", "components": [{"type": "ParticleEffect", "playOnAwake": false, "loop": false}]},
    {"name": "Money", "components": [{"type": "ParticleEffect", "playOnAwake": false, "loop": false}]},
    {"name": "WheelL", "position": [-1, 0, 1]},
    {"name": "WheelR", "position": [1, 0, 1]}]})";

// A traffic car standing on the road 20 units ahead of the start (it creeps along the road at
// 0.4 units per second, so its animator plays).
constexpr const char* kParkedCarJson = R"({"name": "Parked",
  "components": [{"type": "SplineAnimator", "container": "Road", "method": "Time",
                  "duration": 1000, "loopMode": "Loop", "playOnAwake": true,
                  "startOffset": 0.05}],
  "children": [{"name": "Body", "tag": "HurdleCar",
                "components": [{"type": "Collider", "size": [2, 1, 2]}]}]})";

// A checkpoint marker on the road, bobbing with the idle tween.
std::string MarkerJson(const std::string& name, float z) {
    // The id is the one CheckPointAnimManager kills by, so a contact can stop the bobbing. The
    // relative loop keeps the height between 1.5 and 1.9.
    return R"({"name": ")" + name + R"(", "tag": "CheckPointToPick", "position": [0, 1.5, )" +
           std::to_string(z) + R"(],
  "components": [{"type": "Collider", "size": [1, 4, 1]},
                 {"type": "TweenAnimation", "property": "LocalHeight", "value": [0, 0.4, 0],
                  "relative": true, "ease": "InOutSine", "loops": -1, "loopType": "Yoyo",
                  "id": "ByDefaultMoving"}]})";
}

class PlayerRunTest : public LevelRunTest {
  protected:
    // The car template is written after the base set-up and before any test starts a level, so
    // that the loaded car has the effects and wheels the tests look up by path.
    void SetUp() override {
        LevelRunTest::SetUp();
        WriteTemplate("Cars/Car0", kCarJson);
    }

    // The level, with the first passenger figure carrying the walking behaviour.
    Level* StartWithPassenger(LevelSpec spec, float passengerX, float passengerZ) {
        // The plain entry must be spelled exactly as LevelJson writes it. If that text changes,
        // find returns npos and replace throws std::out_of_range, so both have to be edited
        // together.
        std::string json = LevelJson(spec);
        const std::string plain = R"({"name": "P0", "active": false})";
        const std::string walking =
            R"({"name": "P0", "active": false, "position": [)" + std::to_string(passengerX) +
            ", 0, " + std::to_string(passengerZ) + R"(], "components": [{"type": "Passenger"}]})";
        json.replace(json.find(plain), plain.size(), walking);
        // The changed level has to be written before MakeScene, which starts the run from it.
        WriteTemplate("Levels/" + spec.name, json);
        MakeScene();
        Run(0.1);
        // Drops whatever was played during start-up, so a test counts only the sounds of its own
        // contact.
        TakeSounds();
        return Level::Instance.get();
    }

    Player* CarPlayer() { return loader_->instantiatedCar->GetComponent<Player>(); }
    // Paths are relative to the car, such as Burst/Spark for a nested effect, and must exist,
    // because the result of Find is used unchecked.
    engine::ParticleEffect* Effect(const std::string& path) {
        return loader_->instantiatedCar->transform()
            .Find(path)
            ->gameObject()
            .GetComponent<engine::ParticleEffect>();
    }
    engine::GameObject* InLevel(const std::string& path) {
        return &loader_->instantiatedLevel->transform().Find(path)->gameObject();
    }

    // Frames until `done`; the game time it took, or a negative number after 5 s.
    double RunUntil(const std::function<bool()>& done) {
        const double start = world_->time();
        while (world_->time() - start < 5.0) {
            // Ticks before it asks, so success gives a time above zero and callers can tell it
            // from the timeout with ASSERT_GT. It returns on the first frame where the condition
            // holds, which lets the checks after it look at the contact frame itself.
            world_->Tick(kFrame);
            if (done()) return world_->time() - start;
        }
        return -1.0;
    }
};

// ---- Crash ----

TEST_F(PlayerRunTest, ACrashStopsEverythingAndFailsTheLevelAfterAboutAFifthOfASecondLess) {
    LevelSpec spec;
    // The start offset of 0.05 puts the parked car 20 units along a 400 unit road, and 400 units
    // in 1000 s give its 0.4 units per second.
    spec.extras = {kParkedCarJson};
    spec.lanes = {Lane("Lane0", 300.f, 60.f)};
    Level* level = StartLevel(spec);
    Player* player = CarPlayer();
    engine::GameObject* body = InLevel("Parked/Body");
    auto* parked = InLevel("Parked")->GetComponent<engine::SplineAnimator>();
    ASSERT_TRUE(parked->IsPlaying());
    // Exactly one traffic car exists before the crash; index 0 is used below to show that it stops
    // too.
    ASSERT_EQ(loader_->_instantiatedAiSpawnCars.size(), 1u);

    level->StartMoving();
    ASSERT_GT(RunUntil([&] { return player->aiHittedCar.get() != nullptr; }), 0.0);

    // At the contact: log line, blast, crash sound, car and traffic stopped, input refused.
    EXPECT_EQ(player->aiHittedCar.get(), body);
    EXPECT_EQ(CountLines("Player hit Front Side side of Body"), 1);
    EXPECT_TRUE(Effect("Blast")->isPlaying());
    EXPECT_EQ(Count(TakeSounds(), "CarHitBlast"), 1);
    EXPECT_FALSE(parked->IsPlaying()) << "the car that was hit stops on its lane";
    EXPECT_FALSE(
        loader_->_instantiatedAiSpawnCars[0]->GetComponent<engine::SplineAnimator>()->IsPlaying());
    EXPECT_EQ(State(), GameState::GamePause);
    EXPECT_TRUE(level->instantBrake);
    EXPECT_FLOAT_EQ(level->lastCheckpointTime, RoadTime(*level)) << "the revive point";
    // Kept to prove later that the car does not roll on once the brake is released.
    const float stoppedAt = RoadTime(*level);

    // Together with the next 0.1 s this brackets the delay: no panel 0.65 s after the contact, but
    // a panel at 0.75 s.
    Run(0.65);
    EXPECT_FALSE(failPanel_->activeSelf());
    Run(0.1);
    EXPECT_TRUE(failPanel_->activeSelf()) << "the fail panel about 0.7 s after the contact";
    EXPECT_EQ(Count(TakeSounds(), "GameFail"), 1);
    EXPECT_EQ(State(), GameState::GamePause);

    // Brings the time since the contact to 1.05 s, just past the 1 s after which input resumes.
    Run(0.3);
    EXPECT_EQ(State(), GameState::GameResume) << "ResumeInput at 1 s, under the fail panel";
    EXPECT_FALSE(level->instantBrake);
    EXPECT_TRUE(failPanel_->activeSelf());
    // Releasing the brake flag alone does not set the car moving again.
    EXPECT_FLOAT_EQ(RoadTime(*level), stoppedAt);
    // Exactly one fail event over the whole second, although the car still stands against the one
    // it hit.
    EXPECT_EQ(CountEvents("Level_1_Fail"), 1);
}

TEST_F(PlayerRunTest, TrafficSpawnedAfterAnEarlyCrashKeepsDriving) {
    LevelSpec spec;
    spec.extras = {kParkedCarJson};
    spec.lanes = {Lane("Lane0", 300.f, 60.f)};
    Level* level = StartLevel(spec);
    level->StartMoving();
    ASSERT_GT(RunUntil([&] { return CarPlayer()->aiHittedCar.get() != nullptr; }), 0.0);
    // Long enough for two more traffic cars to appear after the crash.
    Run(5.0);
    const auto& cars = loader_->_instantiatedAiSpawnCars;
    ASSERT_EQ(cars.size(), 3u);
    // This car was already on the road at the contact and stays stopped. The two spawned later
    // drive, so the crash stops the cars present at that moment and not the ones that follow.
    EXPECT_FALSE(cars[0]->GetComponent<engine::SplineAnimator>()->IsPlaying());
    EXPECT_TRUE(cars[1]->GetComponent<engine::SplineAnimator>()->IsPlaying());
    EXPECT_TRUE(cars[2]->GetComponent<engine::SplineAnimator>()->IsPlaying());
}

// ---- Checkpoint ----

TEST_F(PlayerRunTest, ACheckpointStopsTheCarAnimatesTheMarkerAndSendsThePassenger) {
    LevelSpec spec;
    // Marker0 is the one the car reaches. Marker1 at 200 is out of reach during the test and only
    // shows that the idle tween stops on distant markers too.
    spec.extras = {MarkerJson("Marker0", 20.f), MarkerJson("Marker1", 200.f)};
    // The figure stands 8 units beside the marker at the same z, so at 8 units per second it
    // arrives about 1 s after the contact.
    Level* level = StartWithPassenger(spec, 8.f, 20.f);
    engine::GameObject* marker = InLevel("Marker0");
    auto* idleHere = marker->GetComponent<engine::TweenAnimation>();
    auto* idleThere = InLevel("Marker1")->GetComponent<engine::TweenAnimation>();
    ASSERT_TRUE(idleHere->tween().IsActive());
    Passenger* passenger = Passenger::Instance.get();
    ASSERT_NE(passenger, nullptr);

    level->StartMoving();
    ASSERT_GT(RunUntil([&] { return level->instantBrake; }), 0.0);
    // Later waits are measured from here, because the steps between them use up frames of their
    // own.
    const double contact = world_->time();

    EXPECT_EQ(State(), GameState::GamePause);
    EXPECT_FALSE(idleHere->tween().IsActive());
    EXPECT_FALSE(idleThere->tween().IsActive()) << "every idling marker stops";
    EXPECT_TRUE(passenger->isMoving);
    EXPECT_EQ(passenger->checkpoint.get(), marker);
    EXPECT_TRUE(Effect("Burst")->isPlaying());
    // Spark is a direct child of Burst, and Player starts the direct children along with the
    // effect itself.
    EXPECT_TRUE(Effect("Burst/Spark")->isPlaying());
    EXPECT_EQ(Count(TakeSounds(), "CheckPointHit"), 1);

    // Spun the whole way round (a shortest-path tween to 720 degrees would not move).
    float leastW = 1.f;
    // Sampled on each of 33 frames, about 0.55 s, because the start and the end of two full turns
    // look the same; only the frames between them show a spin.
    for (int i = 0; i < 33; ++i) {
        Frames(1);
        leastW = std::min(leastW, std::abs(marker->transform().localRotation().w));
    }
    EXPECT_LT(leastW, 0.5f);
    // The bobbing may have left the marker anywhere from 1.5 to 1.9, and the check asks for 2.5
    // itself, not for a rise from the height at the contact.
    EXPECT_NEAR(marker->transform().localPosition().y, 2.5f, 1e-4f) << "lifted";
    EXPECT_NEAR(std::abs(marker->transform().localRotation().w), 1.f, 1e-4f) << "two full turns";

    // Runs only the remainder up to 1.02 s after the contact: about 0.47 s once the spin has taken
    // 0.55 s.
    Run(contact + 1.02 - world_->time());
    EXPECT_EQ(State(), GameState::GameResume) << "input unlocked 1 s after the contact";
    EXPECT_FALSE(passenger->gameObject().activeSelf()) << "8 units in about 1 s";
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(Count(TakeSounds(), "Passenger"), 1);
}

TEST_F(PlayerRunTest, ACheckpointWithoutAPassengerStillStopsTheCar) {
    LevelSpec spec;
    spec.extras = {MarkerJson("Marker0", 20.f)};
    // StartLevel leaves the level's figure without a Passenger component, so no instance is
    // registered when the car reaches the marker.
    Level* level = StartLevel(spec);
    ASSERT_FALSE(Passenger::Instance);
    level->StartMoving();
    ASSERT_GT(RunUntil([&] { return level->instantBrake; }), 0.0);
    EXPECT_EQ(State(), GameState::GamePause);
    // The marker is hidden by the arriving passenger, not by the contact, so without one it stays
    // visible.
    EXPECT_TRUE(InLevel("Marker0")->activeSelf());
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

// ---- Wheels ----

TEST_F(PlayerRunTest, WheelsTurnWithTheSpeedFraction) {
    Level* level = StartLevel();
    engine::Transform& wheel = *loader_->instantiatedCar->transform().Find("WheelL");
    // The speed fraction is set by hand and the car is never started, so the wheel angle depends
    // on this value alone.
    level->currentSpeedMultiplier = 0.f;
    Run(1.0);
    EXPECT_NEAR(glm::dot(wheel.forward(), glm::vec3(0, 0, 1)), 1.f, 1e-5f) << "standing";

    level->currentSpeedMultiplier = 0.5f;
    Run(0.5);
    // At a fraction of 0.5 the wheel turns 180 degrees per second. After 0.5 s that is 90 degrees,
    // with forward pointing straight up or down; abs accepts either direction of roll.
    EXPECT_NEAR(std::abs(wheel.forward().y), 1.f, 1e-3f) << "90 degrees in half a second";
    Run(0.5);
    EXPECT_NEAR(glm::dot(wheel.forward(), glm::vec3(0, 0, -1)), 1.f, 1e-3f) << "180 per second";
    EXPECT_NEAR(glm::dot(loader_->instantiatedCar->transform().forward(), glm::vec3(0, 0, 1)), 1.f,
                1e-5f)
        << "the car itself does not turn";
}

// ---- Without a run ----

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
    }

    // The trigger box reaches 1 unit to each side and 2 units to front and back of the origin. A
    // yaw of 90 swaps these, so the car then reaches 2 units along x but only 1 along z, which the
    // contact cases rely on.
    Player* MakeCar(float yawDegrees) {
        engine::GameObject* car = engine::GameObject::Create("Car");
        car->transform().setLocalRotation(engine::Transform::Euler({0.f, yawDegrees, 0.f}));
        auto* trigger = car->AddComponent<engine::Collider>();
        trigger->setIsTrigger(true);
        trigger->setSize({2.f, 1.f, 4.f});
        return car->AddComponent<Player>();
    }
    // The box is solid, since the car brings the trigger, and the tag decides whether Player
    // reacts to it.
    engine::GameObject* MakeVolume(const std::string& name, const std::string& tag,
                                   const glm::vec3& position, const glm::vec3& size) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->setTag(tag);
        o->transform().setPosition(position);
        o->AddComponent<engine::Collider>()->setSize(size);
        return o;
    }
    // Returns the effect stopped, so that isPlaying can only become true through the call under
    // test.
    static engine::ParticleEffect* AddEffect(engine::GameObject& o) {
        auto* e = o.AddComponent<engine::ParticleEffect>();
        e->playOnAwake = false;
        e->Stop();  // it played when it was added
        return e;
    }

    engine::World world_;
};

struct SideCase {
    const char* name;
    glm::vec3 direction;
    const char* side;
};

class PlayerSideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(PlayerSideTest, FixedWorldDirections) {
    // GetPlayerSide is static and needs neither a car nor a world.
    EXPECT_EQ(Player::GetPlayerSide(GetParam().direction), GetParam().side);
}

// The larger of |x| and |z| picks the side: (0.2, 0, -5) is Back, (3, 0, 1) is Right. On a tie z
// wins, so (1, 0, -1) is Back and not Right. Height plays no part. A direction too short to judge
// counts as Front, which is why (1e-6, 0, -1e-6) is not Back.
INSTANTIATE_TEST_SUITE_P(
    Sides, PlayerSideTest,
    ::testing::Values(SideCase{"Ahead", {0, 0, 5}, "Front Side"},
                      SideCase{"Behind", {0.2f, 0, -5}, "Back Side"},
                      SideCase{"Right", {3, 0, 1}, "Right Side"},
                      SideCase{"Left", {-3, 0, -1}, "Left Side"},
                      SideCase{"Zero", {0, 0, 0}, "Front Side"},
                      SideCase{"BelowTheThreshold", {1e-6f, 0, -1e-6f}, "Front Side"},
                      SideCase{"StraightUp", {0, 4, 0}, "Front Side"},
                      SideCase{"FrontRightTieGoesFront", {1, 0, 1}, "Front Side"},
                      SideCase{"BackRightTieGoesBack", {1, 0, -1}, "Back Side"},
                      SideCase{"BackLeftTieGoesBack", {-1, 0, -1}, "Back Side"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The volume position is in world space, and the side is the one expected in the log line whatever
// the car's yaw.
struct ContactCase {
    const char* name;
    float carYaw;
    glm::vec3 volumePosition;
    glm::vec3 volumeSize;
    const char* side;
};

class PlayerContactSideTest : public PlayerTest,
                              public ::testing::WithParamInterface<ContactCase> {};

TEST_P(PlayerContactSideTest, LogsTheSideOfTheClosestBoxPoint) {
    const ContactCase& c = GetParam();
    Player* player = MakeCar(c.carYaw);
    engine::GameObject* volume = MakeVolume("Truck", "HurdleCar", c.volumePosition, c.volumeSize);
    // One tick is enough for the overlap to be found and reported.
    world_.Tick(kFrame);
    EXPECT_EQ(player->aiHittedCar.get(), volume);
    EXPECT_EQ(CountLines(std::string("Player hit ") + c.side + " side of Truck"), 1);
    EXPECT_EQ(engine::Log::ErrorCount(), 0) << "no run controller, game outcome or traffic";
}

// The direction runs from the car to the closest point of the box, in world axes. Ahead spans z
// 1.5 to 3.5, so the point is (0, 0, 1.5) and the side Front, even for a car turned by 180. Behind
// spans z -2.8 to -0.8 and just overlaps the turned car's 1 unit reach. In the last case the car's
// origin is inside the box, so the direction is zero and falls back to Front.
INSTANTIATE_TEST_SUITE_P(
    Contacts, PlayerContactSideTest,
    ::testing::Values(
        ContactCase{"Ahead", 0.f, {0, 0, 2.5f}, {2, 1, 2}, "Front Side"},
        ContactCase{"AheadOfACarFacingBack", 180.f, {0, 0, 2.5f}, {2, 1, 2}, "Front Side"},
        ContactCase{"Behind", 90.f, {0, 0, -1.8f}, {2, 1, 2}, "Back Side"},
        ContactCase{"ToTheLeft", 0.f, {-1.8f, 0, 0}, {2, 1, 2}, "Left Side"},
        ContactCase{"CarInsideTheBox", 0.f, {0.5f, 0, -0.5f}, {10, 10, 10}, "Front Side"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PlayerTest, OtherTagsAreIgnored) {
    Player* player = MakeCar(0.f);
    // Same place and size as the Ahead contact above, so the tag is the only reason for no
    // reaction.
    MakeVolume("Tree", "Untagged", {0, 0, 2.5f}, {2, 1, 2});
    world_.Tick(kFrame);
    EXPECT_FALSE(player->aiHittedCar);
    EXPECT_FALSE(engine::Log::Contains("Player hit"));
}

TEST_F(PlayerTest, PlaysTheEffectOfTheObjectAndOfItsDirectChildren) {
    Player* player = MakeCar(0.f);
    engine::GameObject* root = engine::GameObject::Create("Fx");
    engine::GameObject* child = engine::GameObject::Create("Child", &root->transform());
    // Must be passed over without stopping the loop or failing.
    engine::GameObject::Create("Plain", &root->transform());  // a child without an effect
    engine::GameObject* grandchild = engine::GameObject::Create("Deep", &child->transform());
    auto* own = AddEffect(*root);
    auto* first = AddEffect(*child);
    auto* deep = AddEffect(*grandchild);
    player->PlayParticleSystem(root);
    EXPECT_TRUE(own->isPlaying());
    EXPECT_TRUE(first->isPlaying());
    EXPECT_FALSE(deep->isPlaying());
    // A car may have no effect assigned; the call has to return without touching anything.
    player->PlayParticleSystem(nullptr);
}

// The push points away from the side that was hit: a hit in front drives the car backwards, (0,
// -1), and one on the right drives it left, (-1, 0).
struct RecoilCase {
    const char* side;
    glm::vec2 push;  // expected direction in the car's own axes: (right, forward)
};

class PlayerRecoilTest : public PlayerTest, public ::testing::WithParamInterface<RecoilCase> {};

TEST_P(PlayerRecoilTest, PushesThreeUnitsInTheCarsOwnAxesAndSwingsBack) {
    // Facing world +X, so the car's axes differ from the world's.
    Player* player = MakeCar(90.f);
    engine::Transform& car = player->transform();
    const glm::vec3 start = car.position();
    const glm::quat startRotation = car.rotation();
    // Worked out before the recoil starts, because the car swings while it is pushed and its axes
    // turn with it.
    const glm::vec3 expected =
        glm::normalize(car.right() * GetParam().push.x + car.forward() * GetParam().push.y);
    player->TriggerSideEffect(GetParam().side);
    // 40 frames are about 0.67 s, by which time both the push and the swing back have to be over.
    for (int i = 0; i < 40; ++i)
        world_.Tick(kFrame);
    const glm::vec3 moved = car.position() - start;
    // The length is 3 whatever the random part, so the direction is normalised after that part is
    // added. At worst it is 0.5 sideways to 1 of push, which leaves 1 / sqrt(1.25), about 0.894,
    // along the expected direction; hence the bound of 0.89 below.
    EXPECT_NEAR(glm::length(moved), 3.f, 1e-3f);
    // The random sideways part is at most half a unit per unit of push.
    EXPECT_GT(glm::dot(moved, expected), 3.f * 0.89f);
    // An absolute dot product of 1 means the same rotation, whichever sign the quaternion ends up
    // with.
    EXPECT_NEAR(std::abs(glm::dot(car.rotation(), startRotation)), 1.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Sides, PlayerRecoilTest,
                         ::testing::Values(RecoilCase{"Front Side", {0, -1}},
                                           RecoilCase{"Back Side", {0, 1}},
                                           RecoilCase{"Right Side", {-1, 0}},
                                           RecoilCase{"Left Side", {1, 0}}),
                         [](const auto& caseInfo) {
                             std::string name = caseInfo.param.side;
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so the single space goes and Front Side becomes
                             // FrontSide.
                             name.erase(name.find(' '), 1);
                             return name;
                         });

TEST_F(PlayerTest, AnUnknownRecoilSideOnlyLogs) {
    Player* player = MakeCar(0.f);
    player->TriggerSideEffect("Top Side");
    // Waits as long as the recoil test does, so a push that started by mistake would show in the
    // position.
    for (int i = 0; i < 40; ++i)
        world_.Tick(kFrame);
    EXPECT_EQ(CountLines("Unknown side hit, no effect triggered."), 1);
    EXPECT_EQ(player->transform().position(), glm::vec3(0.f));
}

}  // namespace
}  // namespace levelruntest
