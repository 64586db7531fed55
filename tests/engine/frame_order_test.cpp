// The order of the phases inside one frame, seen from one recorder per phase: every phase notes
// itself in the journal in the same frame, and each rule of the table names the fault that breaks
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/reflection.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
#include "engine/spline/spline_test_support.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_fixture.h"
#include "engine/world.h"
#include "recorder.h"
#include "support/temp_folder.h"

namespace {

using engine::GameObject;
using enginetest::Journal;

// What the animation phase moved is seen at the next note: the spline animator moves this object.
engine::Ref<GameObject> splineCar;
float splineCarX = 0.f;

void Note(const std::string& phase) {
    if (splineCar && splineCar->transform().position().x != splineCarX) {
        splineCarX = splineCar->transform().position().x;
        Journal().push_back("spline animator");
    }
    Journal().push_back(phase);
}

class ContactNote : public engine::Component {
  public:
    void OnTriggerEnter(engine::Collider&) override { Note("trigger contact"); }
};

// Start, Update and LateUpdate, a routine and a timed call. The first of the type throws in
// Update, so the second shows that the rest of the type's list still runs.
class FrameNote : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<FrameNote>& t) { t.Op("Timed", &FrameNote::Timed); }

    bool throws = false;
    engine::Ref<GameObject> destroyInUpdate;

    void Start() override {
        if (!throws) Note("Start");
    }
    void Update() override {
        if (throws) throw std::runtime_error("thrown on purpose");
        Note("Update");
        engine::World& world = engine::World::Current();
        if (destroyInUpdate) world.Destroy(destroyInUpdate.get());
        world.LoadScene("Next");
    }
    void LateUpdate() override {
        if (!throws) Note("LateUpdate");
    }
    void Timed() { Note("timed call"); }
    engine::Routine NextFrameNote() {
        co_await engine::NextFrame{};
        Note("routine");
    }
};

// Destroying its object destroys `next`; the last of the chain notes it.
class ChainedDestroy : public engine::Component {
  public:
    engine::Ref<GameObject> next;
    void OnDestroy() override {
        if (next)
            engine::World::Current().Destroy(next.get());
        else
            Note("destroy inside OnDestroy");
    }
};

class TweenProbe : public engine::Component {
  public:
    float value = 0.f;
};
float ProbeValue(const TweenProbe& p) {
    return p.value;
}
void SetProbeValue(TweenProbe& p, float v) {
    p.value = v;
    Note("tween");
}

}  // namespace

ENGINE_REGISTER_COMPONENT(FrameNote)

namespace {

// One frame in which every phase has something to do: a new trigger contact, a queued click,
// components that have not started, a routine waiting for the next frame, a timed call due, a
// playing spline animator, a running tween, a destruction whose OnDestroy destroys another object
// (both kept across scene loads) and a requested scene load.
class FrameOrderTest : public uitest::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Journal().clear();
        std::filesystem::create_directories(assets / "Scenes");
        std::ofstream(assets / "Scenes/Next.json") << R"({"objects": [{"name": "Next"}]})";
        engine::App::Get().setAssetsFolder(assets.path());
        world.AddSceneLoadedListener([](engine::Scene&) { Note("scene load"); });

        GameObject* trigger = GameObject::Create("Trigger");
        trigger->AddComponent<engine::Collider>()->setIsTrigger(true);
        trigger->AddComponent<ContactNote>();
        GameObject::Create("Car")->AddComponent<engine::Collider>();

        GameObject* canvas = MakeCanvas("Canvas");
        MakeButton("Button", canvas, {0, 0}, {200, 200})->onClick.AddListener([] {
            Note("click");
        });
        ui().Queue({engine::PointerEvent::Phase::Press, Screen({100, 100}), 0});
        ui().Queue({engine::PointerEvent::Phase::Release, Screen({100, 100}), 0});

        GameObject* last = GameObject::Create("Last");
        last->AddComponent<ChainedDestroy>();
        GameObject* first = GameObject::Create("First");
        first->AddComponent<ChainedDestroy>()->next = last;
        world.DontDestroyOnLoad(first);
        world.DontDestroyOnLoad(last);

        GameObject::Create("Thrower")->AddComponent<FrameNote>()->throws = true;
        auto* frame = GameObject::Create("Frame")->AddComponent<FrameNote>();
        frame->destroyInUpdate = first;
        frame->StartRoutine(frame->NextFrameNote());
        frame->Invoke("Timed", 0.0);

        GameObject* road = GameObject::Create("Road");
        auto* spline = road->AddComponent<engine::SplineContainer>();
        spline->setSpline(test::Line());
        GameObject* rider = GameObject::Create("Rider");
        auto* animator = rider->AddComponent<engine::SplineAnimator>();
        animator->setContainer(spline);
        animator->Play();
        splineCar = rider;
        splineCarX = rider->transform().position().x;

        auto* probe = GameObject::Create("Probe")->AddComponent<TweenProbe>();
        engine::Tweens::Float<&ProbeValue, &SetProbeValue>(*probe, 1.f, 10.f);

        Journal().clear();
        world.Tick(1.0 / 60);
        Note("end of frame");
    }
    void TearDown() override {
        splineCar.reset();
        UiTest::TearDown();
    }

    test::TempFolder assets;
};

struct Rule {
    const char* earlier;
    const char* later;
    const char* fault;  // what breaks the rule
};
void PrintTo(const Rule& r, std::ostream* os) {
    *os << r.earlier << " before " << r.later;
}

class FrameOrderRuleTest : public FrameOrderTest, public ::testing::WithParamInterface<Rule> {};

TEST_P(FrameOrderRuleTest, HoldsWithinOneFrame) {
    const Rule& rule = GetParam();
    const auto& journal = Journal();
    SCOPED_TRACE(::testing::PrintToString(journal));
    const auto earlier = std::find(journal.begin(), journal.end(), rule.earlier);
    const auto later = std::find(journal.begin(), journal.end(), rule.later);
    ASSERT_NE(earlier, journal.end()) << rule.earlier << " did not run in the frame";
    ASSERT_NE(later, journal.end()) << rule.later << " did not run in the frame";
    EXPECT_LT(earlier, later) << rule.fault;
    EXPECT_EQ(std::count(journal.begin(), journal.end(), rule.earlier), 1);
}

const Rule kRules[] = {
    {"trigger contact", "click", "input before physics"},
    {"click", "Start", "Start before input"},
    {"trigger contact", "Update", "physics after Update"},
    {"Start", "Update", "Update before Start, or a throwing Update skipping its type's list"},
    {"Update", "routine", "routines before Update"},
    {"Update", "timed call", "timed calls before Update"},
    {"routine", "spline animator", "animation before routines"},
    {"timed call", "spline animator", "animation before timed calls"},
    {"routine", "tween", "tweens before routines"},
    {"timed call", "tween", "tweens before timed calls"},
    {"spline animator", "LateUpdate", "LateUpdate before animation"},
    {"tween", "LateUpdate", "LateUpdate before tweens"},
    {"LateUpdate", "destroy inside OnDestroy", "destruction before LateUpdate"},
    {"destroy inside OnDestroy", "scene load",
     "a destruction asked for inside OnDestroy waiting a frame, or the scene load before pending "
     "destructions"},
    {"scene load", "end of frame", "the scene load waiting a frame"},
};

INSTANTIATE_TEST_SUITE_P(Phases, FrameOrderRuleTest, ::testing::ValuesIn(kRules));

}  // namespace
