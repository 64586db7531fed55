/*
 * Puts figures and markers into a small world and ticks it by hand, checking how a passenger walks
 * to its marker, vanishes with it and hands over to the next figure. A request stores a marker
 * with SetCheckPoint and starts the walk with MoveTowardsCheckpoint, in that order; the ticks then
 * carry it out. The figures share the static Passenger::Instance, so the order in which they are
 * created and activated matters. The last tests do the same for the marker animations and their
 * manager, which also has a single registered instance.
 */
#include "game/gameplay/passenger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/effects/animation_controller.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/tween/tweens.h"
#include "engine/world.h"
#include "game/gameplay/check_point_anim_manager.h"
#include "game/gameplay/sound_manager.h"
#include "support/silent_sound.h"

namespace {

using game::CheckPointAnimManager;
using game::Passenger;

constexpr double kFrame = 1.0 / 60;

// Markers under a parent at the origin, a passenger figure with a walk animation, and the
// passenger sound.
class PassengerTest : public ::testing::Test {
  protected:
    // The world_ member is already constructed when this runs, so the objects created here and in
    // the helpers have a world to live in.
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
        auto* sounds =
            engine::GameObject::Create("SoundManager")->AddComponent<game::SoundManager>();
        // A silent 0.1 s clip stands in for the passenger sound; the headless backend still
        // records that it was played.
        sounds->passengerSoundSource = test::AddSilentSound(*sounds, "Passenger", 0.1);
        markers_ = engine::GameObject::Create("Markers");
    }

    // The parent stays at the origin, so the local position given here is also the world position
    // that the distances in the tests are worked out from.
    engine::GameObject* Marker(const std::string& name, const glm::vec3& position) {
        engine::GameObject* m = engine::GameObject::Create(name, &markers_->transform());
        m->setTag("CheckPointToPick");
        m->transform().setLocalPosition(position);
        return m;
    }
    // The object is built inactive and activated last, so its position, its animator and the Walk
    // parameter are in place before the figure first becomes active. With active = false it stays
    // asleep until something else wakes it.
    Passenger* Figure(const glm::vec3& position, bool withAnimator = true, bool active = true) {
        engine::GameObject* o = engine::GameObject::Create("Figure");
        o->SetActive(false);
        o->transform().setPosition(position);
        if (withAnimator) {
            auto* a = o->AddComponent<engine::AnimationController>();
            engine::AnimatorParameter walk;
            walk.name = "Walk";
            a->parameters = {walk};
        }
        auto* p = o->AddComponent<Passenger>();
        o->SetActive(active);
        return p;
    }
    bool Walking(const Passenger& p) { return p.animator && p.animator->GetBool("Walk"); }
    // Counts every sound the backend hands over, not only the passenger's, so an expected 1 also
    // rules out a stray second sound.
    int PassengerSounds() {
        return static_cast<int>(
            world_.GetSystem<engine::AudioSystem>().headless()->TakePlayed().size());
    }
    // Frames until the figure is gone; the game time that took, or -1 after 10 s.
    double WalkTime(const Passenger& p) {
        const double start = world_.time();
        // The flag is read before the first tick, so a figure that vanished inside
        // MoveTowardsCheckpoint gives exactly 0. The figure is only deactivated on arrival, which
        // is why it can still be read here.
        while (p.gameObject().activeSelf()) {
            // The -1 lies far outside the tolerance of any expected time, so a walk that never
            // ends fails the caller's check instead of hanging the test.
            if (world_.time() - start > 10.0) return -1.0;
            world_.Tick(kFrame);
        }
        return world_.time() - start;
    }

    engine::World world_;
    engine::GameObject* markers_ = nullptr;
};

struct WalkCase {
    const char* name;
    float distance;
    double seconds;
};

class PassengerWalkTest : public PassengerTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PassengerWalkTest, WalksAtEightUnitsPerSecondAndVanishesWithTheMarker) {
    // The target is 1.5 below the marker.
    engine::GameObject* marker = Marker("Marker", {0.f, 1.5f, 30.f});
    // With the target at (0, 0, 30) and the figure at (distance, 0, 30), the walk runs along x
    // alone and its length is exactly the distance of the case.
    Passenger* p = Figure({GetParam().distance, 0.f, 30.f});
    world_.Tick(kFrame);
    p->SetCheckPoint(&marker->transform());
    p->MoveTowardsCheckpoint();
    // In the 0.04 case the walk is over before MoveTowardsCheckpoint returns, so both flags are
    // already false again.
    EXPECT_EQ(p->isMoving, GetParam().seconds > 0.0);
    EXPECT_EQ(Walking(*p), GetParam().seconds > 0.0);
    const double took = WalkTime(*p);
    // Arrival is only noticed on a frame, so the time may be off by up to two frames, about 0.033
    // s.
    EXPECT_NEAR(took, GetParam().seconds, 2 * kFrame);
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(p->isMoving);
    EXPECT_FALSE(p->animator->GetBool("Walk"));
    EXPECT_EQ(PassengerSounds(), 1);
    // The figure may stop anywhere within 0.05 units of the target; the extra 1e-5 only absorbs
    // float rounding.
    EXPECT_LE(glm::distance(p->transform().position(), glm::vec3(0, 0, 30)), 0.05f + 1e-5f);
}

// 8 / 8 gives 1.0 s and 20 / 8 gives 2.5 s, while 0.04 is below 0.05 and takes no time.
INSTANTIATE_TEST_SUITE_P(Distances, PassengerWalkTest,
                         ::testing::Values(WalkCase{"EightUnits", 8.f, 1.0},
                                           WalkCase{"TwentyUnits", 20.f, 2.5},
                                           WalkCase{"AlreadyThere", 0.04f, 0.0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PassengerTest, AStartWithinReachVanishesWithoutMoving) {
    engine::GameObject* marker = Marker("Marker", {0.f, 1.5f, 0.f});
    Passenger* p = Figure({0.03f, 0.f, 0.f});
    p->SetCheckPoint(&marker->transform());
    p->MoveTowardsCheckpoint();
    EXPECT_FALSE(p->gameObject().activeSelf()) << "in the first step";
    // An exact comparison: the figure is not snapped the last 0.03 units onto the target.
    EXPECT_EQ(p->transform().position(), glm::vec3(0.03f, 0.f, 0.f));
}

TEST_F(PassengerTest, ASecondRequestDuringTheWalkIsIgnored) {
    engine::GameObject* first = Marker("First", {0.f, 1.5f, 0.f});
    engine::GameObject* second = Marker("Second", {0.f, 1.5f, 50.f});
    Passenger* p = Figure({8.f, 0.f, 0.f});
    world_.Tick(kFrame);
    p->SetCheckPoint(&first->transform());
    p->MoveTowardsCheckpoint();
    // The walk must be under way before the second request arrives, and this one frame of it is
    // still within the tolerance of the time measured below.
    world_.Tick(kFrame);
    p->SetCheckPoint(&second->transform());
    p->MoveTowardsCheckpoint();
    // Turning towards the second marker would mean about 50.6 units, or 6.3 s, so a time near 1 s
    // proves that the target was kept.
    EXPECT_NEAR(WalkTime(*p), 1.0, 2 * kFrame) << "still towards the first marker";
    EXPECT_LE(glm::distance(p->transform().position(), glm::vec3(0.f)), 0.05f + 1e-5f);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(PassengerSounds(), 1);
}

TEST_F(PassengerTest, WithoutAMarkerNothingHappens) {
    Passenger* p = Figure({8.f, 0.f, 0.f});
    p->MoveTowardsCheckpoint();
    // 60 frames are one second, enough for the whole 8 units if a walk had started.
    for (int i = 0; i < 60; ++i)
        world_.Tick(kFrame);
    EXPECT_FALSE(p->isMoving);
    EXPECT_TRUE(p->gameObject().activeSelf());
    EXPECT_EQ(p->transform().position(), glm::vec3(8.f, 0.f, 0.f));
}

TEST_F(PassengerTest, AFigureWithoutAnAnimationControllerStillWalks) {
    engine::GameObject* marker = Marker("Marker", {0.f, 1.5f, 0.f});
    Passenger* p = Figure({4.f, 0.f, 0.f}, /*withAnimator=*/false);
    EXPECT_FALSE(p->animator);
    p->SetCheckPoint(&marker->transform());
    p->MoveTowardsCheckpoint();
    EXPECT_NEAR(WalkTime(*p), 0.5, 2 * kFrame);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(PassengerTest, TheFirstFigureStaysRegisteredAfterItVanished) {
    engine::GameObject* marker = Marker("Marker", {0.f, 1.5f, 0.f});
    Passenger* first = Figure({0.01f, 0.f, 0.f});
    EXPECT_EQ(Passenger::Instance.get(), first);
    // The object is kept rather than the component, because the Passenger on it is gone after the
    // next tick.
    engine::GameObject& second = Figure({5.f, 0.f, 0.f})->gameObject();
    world_.Tick(kFrame);
    EXPECT_EQ(Passenger::Instance.get(), first);
    EXPECT_EQ(second.GetComponent<Passenger>(), nullptr) << "removed itself";

    first->SetCheckPoint(&marker->transform());
    first->MoveTowardsCheckpoint();
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_EQ(Passenger::Instance.get(), first);

    // A later request reaches the inactive figure, which walks no more and leaves the log quiet.
    engine::Log::ClearCaptured();
    engine::GameObject* next = Marker("Next", {0.f, 1.5f, 9.f});
    first->SetCheckPoint(&next->transform());
    first->MoveTowardsCheckpoint();
    for (int i = 0; i < 60; ++i)
        world_.Tick(kFrame);
    EXPECT_TRUE(next->activeSelf());
    EXPECT_FALSE(first->isMoving);
    // Warnings fail this check as well as errors, since only Info lines are accepted.
    for (const engine::LogLine& line : engine::Log::Captured())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

TEST_F(PassengerTest, EachFigureThatBoardsWakesTheNextOneUnderItsParent) {
    // A level's passenger root holds one waiting figure per stop; only the first starts active.
    engine::GameObject* root = engine::GameObject::Create("Passengers");
    // The second figure has to start inactive: an active one would find the first registered and
    // remove itself, as in the test above.
    std::vector<Passenger*> figures = {Figure({8.f, 0.f, 0.f}),
                                       Figure({4.f, 0.f, 0.f}, true, false)};
    for (Passenger* p : figures)
        p->transform().SetParent(&root->transform());
    ASSERT_EQ(Passenger::Instance.get(), figures[0]);
    engine::GameObject* first = Marker("First", {0.f, 1.5f, 0.f});
    engine::GameObject* second = Marker("Second", {0.f, 1.5f, 0.f});

    figures[0]->SetCheckPoint(&first->transform());
    figures[0]->MoveTowardsCheckpoint();
    EXPECT_NEAR(WalkTime(*figures[0]), 1.0, 2 * kFrame);
    EXPECT_TRUE(figures[1]->gameObject().activeSelf()) << "woken by the first";
    // Checked with ASSERT because the next lines reach the second figure through Instance, as a
    // caller in the game would.
    ASSERT_EQ(Passenger::Instance.get(), figures[1]);

    Passenger::Instance->SetCheckPoint(&second->transform());
    Passenger::Instance->MoveTowardsCheckpoint();
    EXPECT_NEAR(WalkTime(*figures[1]), 0.5, 2 * kFrame);
    EXPECT_FALSE(second->activeSelf()) << "vanished with its passenger";
    EXPECT_EQ(Passenger::Instance.get(), figures[1]) << "the last stays registered";
    EXPECT_EQ(PassengerSounds(), 2);
}

// ---- Marker animations ----

TEST_F(PassengerTest, StoppingTheIdleAnimationKillsEveryIdleMarkerTweenAndNothingElse) {
    auto* manager = engine::GameObject::Create("Anim")->AddComponent<CheckPointAnimManager>();
    engine::GameObject* a = Marker("A", {0.f, 1.5f, 0.f});
    engine::GameObject* b = Marker("B", {0.f, 1.5f, 9.f});
    // Endless loops never finish by themselves, so an inactive tween below can only have been
    // killed.
    engine::Tween idleA = engine::Tweens::LocalMoveY(a->transform(), 2.f, 1.f)
                              .SetLoops(-1, engine::LoopType::Yoyo)
                              .SetId("ByDefaultMoving");
    engine::Tween idleB = engine::Tweens::LocalMoveY(b->transform(), 2.f, 1.f)
                              .SetLoops(-1, engine::LoopType::Yoyo)
                              .SetId("ByDefaultMoving");
    // It moves the same marker as idleB but has no id, which shows that tweens are picked by id
    // and not by the object they move. Its 10 s keep it running throughout the test.
    engine::Tween other = engine::Tweens::LocalMoveY(b->transform(), 5.f, 10.f);
    world_.Tick(0.25);
    const float heldAt = a->transform().localPosition().y;
    manager->StopByDefaultMovingEffect();
    EXPECT_FALSE(idleA.IsActive());
    EXPECT_FALSE(idleB.IsActive());
    EXPECT_TRUE(other.IsActive());
    world_.Tick(0.25);
    EXPECT_EQ(a->transform().localPosition().y, heldAt) << "killed where it was, not completed";
}

TEST_F(PassengerTest, ThePickUpSpinTurnsTwiceAroundTheVerticalAxis) {
    engine::GameObject* marker = Marker("Marker", {0.f, 1.5f, 0.f});
    auto* manager = marker->AddComponent<CheckPointAnimManager>();
    manager->RotateEffectAfterPickUp();
    // |w| is the cosine of half the turned angle: 1 at rest, 0 after half a turn and 1 again after
    // a full one. A value below 0.5 therefore means the marker was seen more than 120 degrees from
    // its start. The sign is dropped because q and -q are the same rotation.
    float leastW = 1.f;
    for (int i = 0; i < 33; ++i) {
        world_.Tick(kFrame);
        const glm::quat q = marker->transform().localRotation();
        leastW = std::min(leastW, std::abs(q.w));
        EXPECT_NEAR(glm::dot(q * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 1.f, 1e-4f)
            << "about its own vertical axis";
    }
    EXPECT_LT(leastW, 0.5f);
    EXPECT_NEAR(std::abs(marker->transform().localRotation().w), 1.f, 1e-4f) << "720 degrees";
}

TEST_F(PassengerTest, ASecondMarkerAnimationManagerRemovesItself) {
    auto* first = engine::GameObject::Create("A")->AddComponent<CheckPointAnimManager>();
    engine::GameObject* other = engine::GameObject::Create("B");
    other->AddComponent<CheckPointAnimManager>();
    // The surplus manager is looked for only after a tick, which gives its removal time to take
    // effect.
    world_.Tick(kFrame);
    EXPECT_EQ(CheckPointAnimManager::Instance.get(), first);
    EXPECT_EQ(other->GetComponent<CheckPointAnimManager>(), nullptr);
}

}  // namespace
