/*
 * Checks coroutines and delayed calls that belong to a component and advance with the world's
 * frames. A Stepper component supplies small routines that write the step and its frame number
 * into a list, and the tests tick the world and compare that list. Starting a routine runs its
 * first step at once; later steps run inside Tick(), when the awaited condition holds. Further
 * tests cover how stopping, deactivating or destroying the owner ends its routines, and how calls
 * invoked by name fire or are cancelled.
 */
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/world.h"

using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using engine::WaitUntil;
using engine::World;

namespace {

// At this frame time a wait of 1 s ends in frame 60 and one of 0.5 s in frame 30, the numbers the
// tests below count on.
constexpr double kDt = 1.0 / 60.0;

// Records at which frame each step of its routines ran.
class Stepper : public engine::Component {
  public:
    std::vector<std::string> steps;
    // Counts the passes through the loop of Forever(), including the one that runs inside
    // StartRoutine().
    int resumed = 0;
    bool flag = false;
    RoutineHandle handle;

    // Writes entries such as "second@2", so one comparison checks both the order of the steps and
    // their frames.
    void Note(const std::string& s) {
        steps.push_back(s + "@" + std::to_string(World::Current().frameCount()));
    }

    Routine Frames() {
        Note("first");
        co_await NextFrame{};
        Note("second");
        co_await NextFrame{};
        Note("third");
    }
    Routine Seconds(double s) {
        co_await WaitSeconds{s};
        Note("waited");
    }
    Routine RealSeconds(double s) {
        co_await WaitRealSeconds{s};
        Note("real");
    }
    Routine Until() {
        co_await WaitUntil{[this] { return flag; }};
        Note("until");
    }
    Routine Forever() {
        for (;;) {
            ++resumed;
            co_await NextFrame{};
        }
    }
    Routine StopsItself() {
        Note("before");
        // The first step runs inside StartRoutine(), before the test has stored the returned
        // handle. Only after this suspension does the member name this routine, so the stop has to
        // come in the second step.
        co_await NextFrame{};
        StopRoutine(handle);
        Note("after-stop");  // the step runs to its next suspension
        co_await NextFrame{};
        Note("never");
    }

    int calls = 0;
    void Ping() { ++calls; }
    void CancelPing() { CancelInvoke("Ping"); }
    static void Describe(engine::TypeBuilder<Stepper>& t) {
        // Invoke() and CancelInvoke() find methods by these names; one that is not listed, such as
        // "Missing" below, is reported in the log.
        t.Op("Ping", &Stepper::Ping).Op("CancelPing", &Stepper::CancelPing);
    }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(Stepper)

namespace {

// The world is constructed before SetUp() runs, so the object and its Stepper are created in it,
// at frame 0.
class RoutineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
        go = GameObject::Create("S");
        s = go->AddComponent<Stepper>();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Tick(kDt);
    }
    World world;
    GameObject* go = nullptr;
    Stepper* s = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsInsideTheCallThenOncePerFrame) {
    world.Tick(kDt);  // frame 1
    s->StartRoutine(s->Frames());
    EXPECT_EQ(s->steps, (std::vector<std::string>{"first@1"}));
    Run(3);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"first@1", "second@2", "third@3"}));
}

TEST_F(RoutineTest, WaitsCountGameOrRealTime) {
    struct Case {
        double timeScale;
        int gameFrame;  // frame of the game-time wait of 1 s, 0 = never within 120 frames
        int realFrame;
    };
    // At half speed one game second takes 120 frames, and at scale 0 game time stands still, while
    // the real-time wait ends in frame 60 in all three cases.
    for (const Case& c : {Case{1.0, 60, 60}, Case{0.5, 120, 60}, Case{0.0, 0, 60}}) {
        // A world for each case starts the frame count at 0 again, so the expected frames are the
        // same as the number of ticks.
        World w;
        auto* st = GameObject::Create("S")->AddComponent<Stepper>();
        w.setTimeScale(c.timeScale);
        st->StartRoutine(st->Seconds(1.0));
        st->StartRoutine(st->RealSeconds(1.0));
        for (int i = 0; i < 120; ++i)
            w.Tick(kDt);
        std::vector<std::string> want;
        if (c.realFrame) want.push_back("real@" + std::to_string(c.realFrame));
        if (c.gameFrame) want.push_back("waited@" + std::to_string(c.gameFrame));
        // At scale 1 both waits end in frame 60. Sorting both lists keeps the order within that
        // frame out of the comparison.
        std::sort(want.begin(), want.end());
        auto got = st->steps;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "time scale " << c.timeScale;
    }
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrame) {
    // The condition already holds when the routine starts, and still the step waits for the next
    // frame.
    s->flag = true;
    s->StartRoutine(s->Until());
    EXPECT_TRUE(s->steps.empty());
    Run(1);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"until@1"}));
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutines) {
    s->StartRoutine(s->Forever());
    Run(3);
    // One pass inside StartRoutine() and one in each of the three frames.
    EXPECT_EQ(s->resumed, 4);
    go->SetActive(false);
    go->SetActive(true);
    Run(3);
    EXPECT_EQ(s->resumed, 4) << "a deactivated object's routines are gone for good";
    s->StartRoutine(s->Forever());
    GameObject::Destroy(go);
    Run(2);
    EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectOnlyWarns) {
    go->SetActive(false);
    RoutineHandle h = s->StartRoutine(s->Frames());
    EXPECT_TRUE(h.empty());
    EXPECT_TRUE(s->steps.empty());
    EXPECT_TRUE(engine::Log::Contains("Routine not started"));
}

TEST_F(RoutineTest, StopIsImmediateAndSafeFromInsideTheRoutine) {
    RoutineHandle h = s->StartRoutine(s->Forever());
    EXPECT_TRUE(h.running());
    s->StopRoutine(h);
    // No frame has run since the stop, so the routine must have left the list during the call
    // itself.
    EXPECT_EQ(world.routines().count(), 0u);
    s->handle = s->StartRoutine(s->StopsItself());
    Run(3);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"before@0", "after-stop@1"}));
    EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, TimedCallsFireOnceAndCancel) {
    s->Invoke("Ping", 1.0);
    // Queued second but due first: after 30 frames this call has fired, and the one due at 1 s
    // keeps IsInvoking() true.
    s->Invoke("Ping", 0.5);
    Run(30);
    EXPECT_EQ(s->calls, 1);
    EXPECT_TRUE(s->IsInvoking("Ping"));
    Run(30);
    EXPECT_EQ(s->calls, 2);
    EXPECT_FALSE(s->IsInvoking("Ping"));

    s->Invoke("Ping", 0.5);
    s->CancelInvoke("Ping");
    Run(60);
    EXPECT_EQ(s->calls, 2);

    // A call that cancels another due in the same frame keeps it from firing.
    s->Invoke("CancelPing", 0.5);
    // Both calls are due in the same frame, and the cancelling one was queued first, so it runs
    // while this one is still pending.
    s->Invoke("Ping", 0.5);
    Run(60);
    EXPECT_EQ(s->calls, 2);

    s->Invoke("Missing", 0.1);
    // The unknown name is reported by Invoke() itself, since no frame has run yet.
    EXPECT_TRUE(engine::Log::Contains("no operation 'Missing'"));
    s->Invoke("Ping", 0.5);
    GameObject::Destroy(go);
    Run(60);
    // The pending call went with its object instead of firing later on a destroyed component.
    EXPECT_EQ(world.timedCalls().count(), 0u);
}

}  // namespace
