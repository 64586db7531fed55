/*
 * Checks where the follow camera stands and looks after the level has run for some frames. The
 * camera takes the loader's current car, adds a fixed world offset to its position and, if asked
 * to, turns towards it. The tests cover different road headings, a car swapped during the run, no
 * car at all, and a camera created after the car.
 */
#include "game/gameplay/follow_look_at.h"

#include <gtest/gtest.h>

#include "game/gameplay/level_run_fixture.h"

namespace levelruntest {
namespace {

using game::FollowLookAt;
using FollowLookAtTest = LevelRunTest;

struct HeadingCase {
    const char* name;
    std::string road;
};

class FollowLookAtHeadingTest : public LevelRunTest,
                                public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(FollowLookAtHeadingTest, SitsAtTheWorldOffsetLookingAtTheCarWhateverItsHeading) {
    LevelSpec spec;
    spec.roadKnots = GetParam().road;
    Level* level = StartLevel(spec);
    level->StartMoving();
    // Lets the car travel along its road, so the camera must have followed it and not merely
    // started in the right place.
    Run(1.5);
    const glm::vec3 car = loader_->instantiatedCar->transform().position();
    const engine::Transform& camera = camera_->transform();
    // The offset is added along the world axes. On the "Backwards" road the camera therefore still
    // stands at -12.2 in z from the car and does not swing round behind it.
    EXPECT_NEAR(glm::distance(camera.position(), car + glm::vec3(0.f, 18.f, -12.2f)), 0.f, 1e-4f);
    const glm::vec3 towardsCar = glm::normalize(car - camera.position());
    EXPECT_NEAR(glm::dot(camera.forward(), towardsCar), 1.f, 1e-5f);
    // Looking down at the car, with world up as up.
    EXPECT_LT(camera.forward().y, 0.f);
    // A right vector without height means the camera has no roll.
    EXPECT_NEAR(camera.right().y, 0.f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Roads, FollowLookAtHeadingTest,
                         ::testing::Values(HeadingCase{"AlongZ", StraightRoad(400.f)},
                                           HeadingCase{"AlongX", "[[0, 0, 0], [400, 0, 0]]"},
                                           HeadingCase{"Backwards", "[[0, 0, 0], [0, 0, -400]]"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(FollowLookAtTest, ACarSwapMovesTheCameraInTheSameFrame) {
    WriteTemplate("Cars/Car1", CarJson("Car1"));
    Level* level = StartLevel();
    level->StartMoving();
    Run(1.0);
    // The new car stands at the mount like the old one; move the mount so the swap shows.
    GlobalValues::SetCarNum(1);
    loader_->SpawnNewCar();
    engine::GameObject* car = loader_->instantiatedCar.get();
    car->transform().setLocalPosition(glm::vec3(5.f, 0.f, 0.f));
    // A single frame is allowed, so a camera still holding the old car, or easing towards the new
    // one, would fail.
    Frames(1);
    EXPECT_NEAR(glm::distance(camera_->transform().position(),
                              car->transform().position() + camera_->offset),
                0.f, 1e-4f);
}

TEST_F(FollowLookAtTest, WithoutACarTheCameraStaysPut) {
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<FollowLookAt>();
    camera->transform().setPosition(glm::vec3(1.f, 2.f, 3.f));
    Frames(2);
    EXPECT_EQ(camera->transform().position(), glm::vec3(1.f, 2.f, 3.f));
    auto* second = engine::GameObject::Create("Camera2")->AddComponent<FollowLookAt>();
    (void)second;
    // The second component removes itself and leaves its object standing, which is why the object
    // can still be found by name below.
    Frames(1);
    EXPECT_EQ(FollowLookAt::Instance.get(), camera);
    EXPECT_EQ(engine::World::Current().FindByName("Camera2")->GetComponent<FollowLookAt>(),
              nullptr);
}

TEST_F(FollowLookAtTest, PicksUpACarThatExistsWhenItFirstRuns) {
    StartLevel();
    // The fixture's camera has to be gone first, since a second one would remove itself. The frame
    // lets the destruction finish.
    engine::GameObject::Destroy(&camera_->gameObject());
    Frames(1);
    auto* late = engine::GameObject::Create("LateCamera")->AddComponent<FollowLookAt>();
    late->lookAtTarget = false;
    Frames(1);
    EXPECT_NEAR(glm::distance(late->transform().position(),
                              loader_->instantiatedCar->transform().position() + late->offset),
                0.f, 1e-4f);
    // glm takes w first, so this is the identity: with lookAtTarget off the camera follows but
    // never turns.
    EXPECT_EQ(late->transform().rotation(), glm::quat(1.f, 0.f, 0.f, 0.f));
}

}  // namespace
}  // namespace levelruntest
