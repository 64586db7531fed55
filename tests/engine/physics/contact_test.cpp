#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/prefab.h"
#include "engine/world.h"

using engine::Collider;
using engine::GameObject;
using engine::World;

namespace {

using Lines = std::vector<std::string>;

Lines& Contacts() {
    static Lines lines;
    return lines;
}

// Notes "<self> < <other>" for every contact it is told about; an optional action runs after.
class Toucher : public engine::Component {
  public:
    std::function<void(Collider&)> action;
    void OnTriggerEnter(Collider& other) override {
        Contacts().push_back(gameObject().name() + " < " + other.gameObject().name());
        if (action) action(other);
    }
};

class ContactTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Contacts().clear();
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
    }
    // A unit box at `position` with a Toucher.
    GameObject* Box(const std::string& name, glm::vec3 position, bool trigger = true) {
        GameObject* o = GameObject::Create(name);
        o->transform().setPosition(position);
        o->AddComponent<Collider>()->setIsTrigger(trigger);
        o->AddComponent<Toucher>();
        return o;
    }
    Lines Step() {
        Contacts().clear();
        world.Tick(1.0 / 60);
        return Contacts();
    }
    World world;
};

TEST_F(ContactTest, FiresOnceWhenOverlapStartsAndTellsBothSides) {
    GameObject* car = Box("Car", {0, 0, 0});
    Box("Marker", {5, 0, 0}, false);
    EXPECT_EQ(Step(), Lines{});

    car->transform().setPosition({4.2f, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));
    car->transform().setPosition({4.5f, 0, 0});  // still inside
    EXPECT_EQ(Step(), Lines{});
    EXPECT_EQ(world.GetSystem<engine::PhysicsSystem>().overlapCount(), 1u);

    car->transform().setPosition({0, 0, 0});  // leaves
    EXPECT_EQ(Step(), Lines{});
    EXPECT_EQ(world.GetSystem<engine::PhysicsSystem>().overlapCount(), 0u);
    car->transform().setPosition({5.9f, 0, 0});  // and comes back
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));
}

TEST_F(ContactTest, NeedsATriggerOnOneSide) {
    GameObject* a = Box("A", {0, 0, 0}, false);
    Box("B", {0.5f, 0, 0}, false);
    EXPECT_EQ(Step(), Lines{});
    a->GetComponent<Collider>()->setIsTrigger(true);
    EXPECT_EQ(Step(), (Lines{"A < B", "B < A"}));
}

TEST_F(ContactTest, InactiveObjectsAndDisabledPartsTakeNoPart) {
    Box("Car", {0, 0, 0});
    GameObject* marker = Box("Marker", {0.5f, 0, 0});
    marker->SetActive(false);
    EXPECT_EQ(Step(), Lines{});
    marker->SetActive(true);
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));

    // Switched off and on between two steps while overlapping: a new contact.
    marker->GetComponent<Collider>()->setEnabled(false);
    marker->GetComponent<Collider>()->setEnabled(true);
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));
    marker->SetActive(false);
    marker->SetActive(true);
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));

    marker->GetComponent<Collider>()->setEnabled(false);
    EXPECT_EQ(Step(), Lines{});
    // A disabled handler is not told; the volume still takes part.
    marker->GetComponent<Toucher>()->setEnabled(false);
    marker->GetComponent<Collider>()->setEnabled(true);
    EXPECT_EQ(Step(), (Lines{"Car < Marker"}));
}

TEST_F(ContactTest, EveryComponentOfBothObjectsIsTold) {
    GameObject* car = Box("Car", {0, 0, 0});
    car->AddComponent<Toucher>();
    Box("Marker", {0.5f, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Car < Marker", "Marker < Car"}));
}

TEST_F(ContactTest, VolumesOfOneObjectDoNotTouchEachOther) {
    GameObject* car = Box("Car", {0, 0, 0});
    car->AddComponent<Collider>()->setCenter({0.5f, 0, 0});
    EXPECT_EQ(Step(), Lines{});
}

TEST_F(ContactTest, HandlersThatDestroyOrDeactivateDoNotUpsetTheStep) {
    GameObject* car = Box("Car", {0, 0, 0});
    Box("Hurdle", {0.6f, 0, 0});
    GameObject* marker = Box("Marker", {-0.6f, 0, 0});
    // The car meets the hurdle first (it was enabled before the marker): it destroys the hurdle
    // and hides the marker, whose contact found in the same step then is not delivered.
    car->GetComponent<Toucher>()->action = [&](Collider& other) {
        GameObject::Destroy(&other.gameObject());
        marker->SetActive(false);
    };
    EXPECT_EQ(Step(), (Lines{"Car < Hurdle", "Hurdle < Car"}));
    EXPECT_EQ(world.Find("Hurdle"), nullptr);
    EXPECT_EQ(Step(), Lines{});

    marker->SetActive(true);
    car->GetComponent<Toucher>()->action = [](Collider&) { throw std::runtime_error("boom"); };
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));
    EXPECT_TRUE(engine::Log::Contains("OnTriggerEnter on 'Car': boom"));
}

TEST_F(ContactTest, RotatedBoxesTouchOnlyWhereTheyReallyOverlap) {
    // A long thin trigger turned 45 degrees: its bounds cover both small boxes, its volume only
    // the one on its long axis.
    GameObject* bar = Box("Bar", {0, 0, 0});
    bar->transform().setRotation(engine::Transform::Euler({0, 45, 0}));
    bar->GetComponent<Collider>()->setSize({4, 0.2f, 0.2f});
    GameObject* on = Box("On", {1, 0, -1});
    GameObject* beside = Box("Beside", {1.2f, 0, 1.2f});
    for (GameObject* o : {on, beside})
        o->GetComponent<Collider>()->setSize(glm::vec3(0.2f));
    ASSERT_TRUE(bar->GetComponent<Collider>()->bounds().Contains({1.2f, 0, 1.2f}));
    EXPECT_EQ(Step(), (Lines{"Bar < On", "On < Bar"}));
}

TEST_F(ContactTest, ChildVolumesFollowTheirParentsTransform) {
    GameObject* lane = GameObject::Create("Lane");
    lane->transform().setPosition({10, 0, 0});
    lane->transform().setRotation(engine::Transform::Euler({0, 90, 0}));
    lane->transform().setLocalScale(glm::vec3(2));
    GameObject* traffic = GameObject::Create("Traffic", &lane->transform());
    traffic->transform().setLocalPosition({0, 0, 3});  // 6 along the lane's forward, world +x
    traffic->AddComponent<Collider>()->setCenter({0, 0.5f, 0});
    traffic->AddComponent<Toucher>();

    const engine::Bounds b = traffic->GetComponent<Collider>()->bounds();
    EXPECT_NEAR(glm::distance(b.center(), glm::vec3(16, 1, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(b.size(), glm::vec3(2)), 0, 1e-4f);

    Box("Car", {14.8f, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Traffic < Car", "Car < Traffic"}));
}

// The world boxes are kept from step to step and computed again only after a change: whatever
// puts a volume into a trigger between two steps, or takes it out, must reach the kept box. The
// car is a unit trigger two units along its lane; the marker a unit box at x = 5.
TEST_F(ContactTest, KeptBoxesFollowEveryChangeBetweenSteps) {
    struct Scene {
        GameObject &road, &lane, &car, &marker, &siding;
        Collider& volume;
    };
    struct Case {
        const char* name;
        std::function<void(Scene&)> in, out;
    };
    const Case cases[] = {
        {"the parent moves",
         [](Scene& s) {
             s.lane.transform().setPosition({2.5f, 0, 0});
         },
         [](Scene& s) {
             s.lane.transform().setPosition({0, 0, 0});
         }},
        {"the grandparent moves",
         [](Scene& s) {
             s.road.transform().setPosition({2.5f, 0, 0});
         },
         [](Scene& s) {
             s.road.transform().setPosition({0, 0, 0});
         }},
        {"the parent is read between two moves",
         [](Scene& s) {
             s.lane.transform().setPosition({1, 0, 0});
             EXPECT_EQ(s.car.transform().position().x, 3.f);
             s.lane.transform().setPosition({2.5f, 0, 0});
         },
         [](Scene& s) {
             s.lane.transform().setPosition({1, 0, 0});
             EXPECT_EQ(s.car.transform().position().x, 3.f);
             s.lane.transform().setPosition({0, 0, 0});
         }},
        {"the parent grows", [](Scene& s) { s.lane.transform().setLocalScale(glm::vec3(2.2f)); },
         [](Scene& s) { s.lane.transform().setLocalScale(glm::vec3(1)); }},
        {"the volume's centre shifts",
         [](Scene& s) {
             s.volume.setCenter({2.5f, 0, 0});
         },
         [](Scene& s) { s.volume.setCenter(glm::vec3(0)); }},
        {"the volume grows", [](Scene& s) { s.volume.setSize(glm::vec3(6)); },
         [](Scene& s) { s.volume.setSize(glm::vec3(1)); }},
        {"the car moves under another parent",
         [](Scene& s) { s.car.transform().SetParent(&s.siding.transform(), false); },
         [](Scene& s) { s.car.transform().SetParent(&s.lane.transform(), false); }},
        {"the marker, a root, moves twice with a read between",
         [](Scene& s) {
             s.marker.transform().setPosition({4, 0, 0});
             EXPECT_EQ(s.marker.transform().position().x, 4.f);
             s.marker.transform().setPosition({2.8f, 0, 0});
         },
         [](Scene& s) {
             s.marker.transform().setPosition({4, 0, 0});
             EXPECT_EQ(s.marker.transform().position().x, 4.f);
             s.marker.transform().setPosition({5, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* road = GameObject::Create("Road");
        GameObject* lane = GameObject::Create("Lane", &road->transform());
        GameObject* siding = GameObject::Create("Siding", &road->transform());
        siding->transform().setPosition({2.5f, 0, 0});
        GameObject* car = GameObject::Create("Car", &lane->transform());
        car->transform().setLocalPosition({2, 0, 0});
        Collider* volume = car->AddComponent<Collider>();
        volume->setIsTrigger(true);
        car->AddComponent<Toucher>();
        GameObject* marker = Box("Marker", {5, 0, 0}, false);
        Scene scene{*road, *lane, *car, *marker, *siding, *volume};
        EXPECT_EQ(Step(), Lines{});

        for (int round = 0; round < 2; ++round) {
            c.in(scene);
            EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));
            EXPECT_EQ(Step(), Lines{});
            c.out(scene);
            EXPECT_EQ(Step(), Lines{});
            EXPECT_EQ(world.GetSystem<engine::PhysicsSystem>().overlapCount(), 0u);
        }
        GameObject::Destroy(road);
        GameObject::Destroy(marker);
        Step();
    }
}

// A volume that goes hands its place to another; the contacts of the one that moves in go on,
// and later changes still reach it.
TEST_F(ContactTest, VolumesThatStayKeepTheirContactsWhenOthersGo) {
    GameObject* first = Box("First", {-10, 0, 0});
    GameObject* second = Box("Second", {-20, 0, 0});
    GameObject* car = Box("Car", {0, 0, 0});
    GameObject* marker = Box("Marker", {0.5f, 0, 0}, false);
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));

    GameObject::Destroy(first);
    second->GetComponent<Collider>()->setEnabled(false);
    EXPECT_EQ(Step(), Lines{});
    EXPECT_EQ(world.GetSystem<engine::PhysicsSystem>().overlapCount(), 1u);

    marker->transform().setPosition({5, 0, 0});
    EXPECT_EQ(Step(), Lines{});
    car->transform().setPosition({4.5f, 0, 0});
    EXPECT_EQ(Step(), (Lines{"Car < Marker", "Marker < Car"}));

    // Back where it was disabled, and enabled again: a volume with a box of its own.
    second->transform().setPosition({4, 0, 0});
    second->GetComponent<Collider>()->setEnabled(true);
    EXPECT_EQ(Step(),
              (Lines{"Car < Second", "Second < Car", "Marker < Second", "Second < Marker"}));
}

// The system keeps its volumes' data in places that it changes now and then (their order in the
// grid). Whatever comes and goes between steps, before or after such a change, the contacts told
// must be those of the volumes' own boxes, in their order: pairs by the enabling of their
// earlier-enabled volume and then the other's, and within a pair the earlier-enabled side first.
// The test keeps its own account from the world boxes, over a crowd moving for several seconds.
TEST_F(ContactTest, ContactsFollowTheVolumesWhereverTheirDataIsKept) {
    struct Volume {
        GameObject* object;
        int enabling;  // counted by the test, in the order the system sees the enablings
    };
    std::vector<Volume> in, off;
    std::vector<std::string> names;  // by enabling
    auto enable = [&](GameObject* o) {
        in.push_back({o, int(names.size())});
        names.push_back(o->name());
    };
    int made = 0;
    auto add = [&] {
        GameObject* o = Box("v" + std::to_string(made), {0, 0, 0});
        o->GetComponent<Collider>()->setSize({1.f + 0.5f * float(made % 3), 1, 1});
        ++made;
        enable(o);
    };
    for (int i = 0; i < 60; ++i)
        add();

    using Pair = std::pair<int, int>;  // enablings, the earlier first
    std::set<Pair> before;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        std::vector<GameObject*> leaving;  // still there for this step
        if (step % 9 == 4) {
            const size_t k = size_t(step * 7) % in.size();
            GameObject::Destroy(in[k].object);
            leaving.push_back(in[k].object);
        }
        if (step % 11 == 5) {
            const size_t k = size_t(step * 5) % in.size();
            if (std::find(leaving.begin(), leaving.end(), in[k].object) == leaving.end()) {
                in[k].object->GetComponent<Collider>()->setEnabled(false);
                off.push_back(in[k]);
                in.erase(in.begin() + std::ptrdiff_t(k));
            }
        }
        if (step % 13 == 6 && !off.empty()) {
            off.front().object->GetComponent<Collider>()->setEnabled(true);
            enable(off.front().object);
            off.erase(off.begin());
        }
        if (step % 10 == 3) add();

        // Each volume circles its own spot and turns; the crowd is dense enough for a few
        // contacts in most steps.
        const float t = float(step) / 60.f;
        for (const auto* list : {&in, &off}) {
            for (const Volume& v : *list) {
                const int i = std::stoi(v.object->name().substr(1));
                const glm::vec3 spot(std::fmod(3.7f * float(i), 14.f), 0,
                                     std::fmod(5.3f * float(i), 14.f));
                const float a = t * float(1 + i % 3) + float(i);
                v.object->transform().setPosition(spot +
                                                  1.5f * glm::vec3(std::cos(a), 0, std::sin(a)));
                v.object->transform().setRotation(
                    engine::Transform::Euler({0, 50.f * t * float(i % 5 - 2), 0}));
            }
        }

        std::set<Pair> now;
        for (size_t i = 0; i < in.size(); ++i) {
            for (size_t j = i + 1; j < in.size(); ++j) {
                const Collider& a = *in[i].object->GetComponent<Collider>();
                const Collider& b = *in[j].object->GetComponent<Collider>();
                if (a.bounds().Intersects(b.bounds()) && a.worldBox().Overlaps(b.worldBox()))
                    now.emplace(std::minmax(in[i].enabling, in[j].enabling));
            }
        }
        Lines expected;
        for (const Pair& p : now) {
            if (before.count(p)) continue;
            expected.push_back(names[size_t(p.first)] + " < " + names[size_t(p.second)]);
            expected.push_back(names[size_t(p.second)] + " < " + names[size_t(p.first)]);
        }
        EXPECT_EQ(Step(), expected);
        EXPECT_EQ(world.GetSystem<engine::PhysicsSystem>().overlapCount(), now.size());
        before = now;
        for (GameObject* o : leaving) {
            in.erase(
                std::find_if(in.begin(), in.end(), [o](const Volume& v) { return v.object == o; }));
        }
    }
}

TEST_F(ContactTest, VolumesComeFromPrefabData) {
    auto prefab = engine::Prefab::Parse(R"({
      "name": "Level",
      "children": [
        {"name": "Car", "tag": "Player", "components": [
          {"type": "Collider", "center": [0, 0.5, 1], "size": [2, 1, 4], "isTrigger": true}]},
        {"name": "Traffic", "tag": "HurdleCar", "position": [0, 0, 3.2],
         "components": [{"type": "Collider"}]}
      ]
    })",
                                        "level");
    ASSERT_TRUE(prefab);
    GameObject* level = prefab->Instantiate();
    GameObject& car = level->transform().GetChild(0).gameObject();
    const auto* volume = car.GetComponent<Collider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->center(), glm::vec3(0, 0.5f, 1));
    EXPECT_EQ(volume->size(), glm::vec3(2, 1, 4));
    EXPECT_TRUE(volume->isTrigger());
    const auto* traffic = level->transform().GetChild(1).gameObject().GetComponent<Collider>();
    ASSERT_NE(traffic, nullptr);
    EXPECT_FALSE(traffic->isTrigger());
    EXPECT_EQ(traffic->size(), glm::vec3(1));

    // The car's handler tells volumes apart by tag; the side comes from the closest point of the
    // other's bounds, here straight ahead.
    std::vector<std::string> seen;
    struct Handler : engine::Component {
        std::vector<std::string>* seen = nullptr;
        void OnTriggerEnter(Collider& other) override {
            const glm::vec3 d = other.ClosestPoint(transform().position()) - transform().position();
            seen->push_back(other.gameObject().tag() + (d.z > 0 ? " ahead" : " elsewhere"));
        }
    };
    car.AddComponent<Handler>()->seen = &seen;
    world.Tick(1.0 / 60);
    EXPECT_EQ(seen, (std::vector<std::string>{"HurdleCar ahead"}));
}

TEST_F(ContactTest, NonFiniteVolumesAreLeftOutWithOneWarning) {
    GameObject* lost = Box("Lost", {0, 0, 0});
    lost->transform().setPosition({std::nanf(""), 0, 0});
    Box("Other", {0, 0, 0});
    EXPECT_EQ(Step(), Lines{});
    EXPECT_EQ(Step(), Lines{});
    int warnings = 0;
    for (const auto& line : engine::Log::Captured()) {
        if (line.text.find("'Lost' has a non-finite box") != std::string::npos) ++warnings;
    }
    EXPECT_EQ(warnings, 1);
}

}  // namespace
