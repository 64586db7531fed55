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

// The component keeps its wheels' transforms between frames: it must still see a wheel destroyed
// after the first frame as gone (its memory, which the next object may take, is not written),
// and a list longer than it keeps is spun through the list. Each live wheel turns by
// rotationSpeed x dt a frame.
TEST(SimpleWheelRotationTest, UpdateTurnsTheLiveWheelsAsWheelsComeAndGo) {
    for (int count : {4, 6, 9}) {
        engine::World world;
        GameObject* car = GameObject::Create("Car");
        auto* spin = car->AddComponent<SimpleWheelRotation>();
        spin->rotationSpeed = 90.f;
        std::vector<GameObject*> wheels;
        for (int i = 0; i < count; ++i) {
            wheels.push_back(GameObject::Create("Wheel", &car->transform()));
            spin->wheels.emplace_back(wheels.back());
        }
        const auto angleOf = [](const GameObject* w) {
            const glm::quat q = w->transform().localRotation();
            return glm::degrees(2.f * std::atan2(q.x, q.w));
        };
        const double dt = 0.1;
        world.Tick(dt);  // starts the component
        world.Tick(dt);
        const float first = angleOf(wheels[0]);
        EXPECT_NEAR(angleOf(wheels.back()), first, 1e-3f) << count;

        GameObject::Destroy(wheels[1]);
        world.Tick(dt);  // the wheel goes at the end of this frame
        world.Tick(dt);
        for (int i = 0; i < count; ++i) {
            if (i == 1) continue;
            EXPECT_NEAR(angleOf(wheels[static_cast<size_t>(i)]), first + 2.f * 90.f * float(dt),
                        1e-3f)
                << count << " wheels, wheel " << i;
        }
        // A new object may take the destroyed wheel's memory: it is not a wheel, and stays still.
        GameObject* other = GameObject::Create("Other", &car->transform());
        world.Tick(dt);
        EXPECT_EQ(angleOf(other), 0.f) << count;
    }
}

}  // namespace
