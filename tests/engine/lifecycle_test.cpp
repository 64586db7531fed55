/*
 * Builds small scenes, advances them with World::Tick and compares the order of component hooks
 * with the expected lines. Recorder components append "<object>.<hook>" to one shared journal,
 * which tests clear midway to look at a single phase. Activation changes call their hooks at once,
 * while Start, updates and destruction happen inside a tick. The last tests read transforms
 * directly and need no tick.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "recorder.h"

using engine::GameObject;
using engine::Ref;
using engine::World;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

// The journal and the captured log are reached through global functions and outlive a test, so
// each test starts by clearing them; the world is a new member for every test.
class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Journal().clear();
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
    }
    World world;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    // The object is already active, so both hooks have run inside AddComponent, before any tick.
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable"}));
    world.Tick(0.1);
    world.Tick(0.1);
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate",
                                "A.Update", "A.LateUpdate"}));
    Journal().clear();
    GameObject::Destroy(a);
    EXPECT_TRUE(Journal().empty()) << "destruction waits for the end of the frame";
    world.Tick(0.1);
    // An object marked for destruction still gets its updates in that frame; OnDisable comes after
    // LateUpdate and before OnDestroy.
    EXPECT_EQ(Journal(), (Lines{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(LifecycleTest, AwakeWaitsForFirstActivation) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    // Deactivated before the component is added; otherwise AddComponent would run Awake straight
    // away.
    child->SetActive(false);
    child->AddComponent<Recorder>();
    world.Tick(0.1);
    EXPECT_TRUE(Journal().empty());

    parent->SetActive(false);
    child->SetActive(true);  // still inactive in the hierarchy
    world.Tick(0.1);
    EXPECT_TRUE(Journal().empty());

    parent->SetActive(true);
    // No tick in between: activating the parent wakes the child's component within the call, as
    // both levels are now active.
    EXPECT_EQ(Journal(), (Lines{"C.Awake", "C.OnEnable"}));
    world.Tick(0.1);
    parent->SetActive(false);
    parent->SetActive(true);
    // Going inactive and active again repeats OnEnable but neither Awake nor Start, which happen
    // once per component.
    EXPECT_EQ(Journal(), (Lines{"C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.LateUpdate",
                                "C.OnDisable", "C.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButNeitherEnablesNorStarts) {
    GameObject* a = GameObject::Create("A");
    a->SetActive(false);
    auto* r = a->AddComponent<Recorder>();
    // Disabled while the object is inactive, so that the first activation finds the component
    // already off.
    r->setEnabled(false);
    a->SetActive(true);
    world.Tick(0.1);
    EXPECT_EQ(Journal(), (Lines{"A.Awake"}));
    // Enabling later runs the OnEnable that was held back, and Start follows in the next tick
    // without a second Awake.
    r->setEnabled(true);
    world.Tick(0.1);
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, RefReadsEmptyOnceDestroyed) {
    GameObject* a = GameObject::Create("A");
    GameObject* child = GameObject::Create("Child", &a->transform());
    Ref<GameObject> ra(a);
    Ref<Recorder> rc(child->AddComponent<Recorder>());
    GameObject::Destroy(a);
    EXPECT_TRUE(ra) << "still there until the end of the frame";
    world.Tick(0.1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc) << "children die with their parent";
    EXPECT_EQ(rc.get(), nullptr);
    // A new object may reuse the slot; the old reference must not see it.
    GameObject* b = GameObject::Create("B");
    EXPECT_FALSE(ra);
    // Comparing with the new object catches a reference that checks only whether its slot is
    // occupied.
    EXPECT_NE(ra.get(), b);
}

struct Thrower : engine::Component {
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, ExceptionInHookIsLoggedAndFrameGoesOn) {
    GameObject::Create("T")->AddComponent<Thrower>();
    // Created after the thrower, so that its updates would be lost if the exception ended the
    // frame.
    GameObject::Create("A")->AddComponent<Recorder>();
    world.Tick(0.1);
    EXPECT_TRUE(engine::Log::Contains("boom"));
    EXPECT_GE(engine::Log::ErrorCount(), 1);
    EXPECT_EQ(Journal().back(), "A.LateUpdate");
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
    GameObject* a = GameObject::Create("A");
    auto* r = a->AddComponent<Recorder>();
    world.Tick(0.1);
    Journal().clear();
    // Destroying a component is deferred like destroying an object: the coming tick still updates
    // it and then removes it.
    GameObject::Destroy(r);
    world.Tick(0.1);
    EXPECT_EQ(Journal(), (Lines{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    Journal().clear();
    world.Tick(0.1);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPlacementAndFollowsActivity) {
    GameObject* p = GameObject::Create("P");
    p->transform().setPosition({10, 0, 0});
    p->transform().setLocalEulerAngles({0, 90, 0});
    GameObject* c = GameObject::Create("C");
    c->transform().setPosition({10, 0, 5});
    c->AddComponent<Recorder>();
    p->SetActive(false);
    Journal().clear();
    // Keeps the world position and recomputes the local one. The offset from the parent is (0, 0,
    // 5) in the world, which the parent's quarter turn makes -5 along its own x.
    c->transform().SetParent(&p->transform());
    // The new parent is inactive, so the move itself disables the component, without a tick.
    EXPECT_EQ(Journal(), (Lines{"C.OnDisable"}));
    const glm::vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);
    EXPECT_NEAR(c->transform().localPosition().x, -5, 1e-4)
        << "+z of the world is -x of a parent turned 90 degrees";
    EXPECT_EQ(p->transform().childCount(), 1);
    EXPECT_EQ(&p->transform().GetChild(0), &c->transform());
}

TEST_F(LifecycleTest, LookAtAndRotateAboutLocalAxes) {
    GameObject* a = GameObject::Create("A");
    // Facing +x is a yaw of 90 degrees; the further 90 below add up to the 180 read back at the
    // end.
    a->transform().LookAt({5, 0, 0});
    const glm::vec3 f = a->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    a->transform().Rotate({0, 90, 0});
    const glm::vec3 f2 = a->transform().forward();
    EXPECT_NEAR(f2.z, -1, 1e-5) << "a further quarter turn to the right faces -z";
    EXPECT_NEAR(a->transform().eulerAngles().y, 180, 1e-3);
}

}  // namespace
