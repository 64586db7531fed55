#include "game/gameplay/simple_wheel_rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <vector>

#include "engine/game_object.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using game::SimpleWheelRotation;

// Wheels already turned in their own ways (a rim laid on its side, a steered wheel) go on turning
// about their own x axis; a wheel that is gone is passed over, and a standing car turns nothing.
TEST(SimpleWheelRotationTest, SpinTurnsEveryLiveWheelAboutItsOwnXAxis) {
    engine::World world;
    const glm::quat starts[] = {glm::quat(1.f, 0.f, 0.f, 0.f), engine::Transform::Euler({0, 0, 90}),
                                engine::Transform::Euler({10, 35, -20})};
    std::vector<engine::Ref<GameObject>> wheels;
    for (const glm::quat& start : starts) {
        GameObject* wheel = GameObject::Create("Wheel");
        wheel->transform().setLocalRotation(start);
        wheels.emplace_back(wheel);
    }
    GameObject* gone = GameObject::Create("Gone");
    wheels.emplace_back(gone);
    GameObject::Destroy(gone);
    world.Tick(0);

    for (float degrees : {30.f, 0.f, -400.f}) {
        std::vector<glm::quat> before;
        for (size_t i = 0; i < std::size(starts); ++i)
            before.push_back(wheels[i]->transform().localRotation());
        SimpleWheelRotation::Spin(wheels, degrees);
        const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(1.f, 0.f, 0.f));
        for (size_t i = 0; i < std::size(starts); ++i) {
            const glm::quat expected = glm::normalize(before[i] * turn);
            const glm::quat q = wheels[i]->transform().localRotation();
            EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.f, 1e-6f) << degrees << "° wheel " << i;
        }
    }
}

}  // namespace
