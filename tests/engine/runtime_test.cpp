/*
 * Checks that state kept per run, such as prefs, app services, the main-thread queue, run statics
 * and the random source, belongs to the current runtime. Test runs are nested or follow one
 * another: a new FreshRun makes its runtime current, and its end brings the outer one back. The
 * last test fixes the order of teardown through a journal that destructors write to.
 */
#include "engine/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/main_thread.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/run_static.h"
#include "engine/world.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace {

using engine::Runtime;

// What the runtimes' destructors did, in order.
std::vector<std::string>& Journal() {
    // A function static outlives the runtimes under test, so their destructors can write to it and
    // the test can read it after they are gone.
    static std::vector<std::string> lines;
    return lines;
}

// Run state of a library above the engine: notes its going, and whether its own runtime was
// still current and its services still there then.
struct Client {
    // Taken when Get() first creates the object, so the destructor can tell whether the same
    // runtime is still current at its end.
    Runtime* made = &Runtime::Current();
    ~Client() {
        Journal().push_back(std::string("client gone, own runtime current: ") +
                            (&Runtime::Current() == made ? "yes" : "no") + ", queue " +
                            std::to_string(engine::MainThread::Pending()));
    }
};
struct LaterClient {
    ~LaterClient() { Journal().push_back("later client gone"); }
};

// Queued work whose captures note when they go.
struct Capture {
    ~Capture() { Journal().push_back("queued work gone"); }
};

engine::RunStatic<int> counter{7};

TEST(RuntimeTest, EachRuntimeHasItsOwnRunStateAndTheOuterOneComesBackUnchanged) {
    test::TempFolder outerData, innerData;
    // The outer run gets values that differ from what a new run starts with, so a leak in either
    // direction would show in the checks.
    test::FreshRun outer(outerData.path(), test::FreshRunOptions().OpenPrefs().Seed(1));
    engine::Prefs::SetInt("Cash", 120);
    engine::App::Get().setInternetReachability(engine::NetworkReachability::NotReachable);
    engine::MainThread::Post([] {});
    counter = 9;
    const uint64_t outerDraw = engine::Random(1).NextUInt64();
    {
        test::FreshRun inner(innerData.path());
        EXPECT_EQ(&Runtime::Current(), &inner.runtime());
        // The fallback of 50 comes back, so the inner prefs hold no "Cash" and the outer 120 is
        // not visible.
        EXPECT_EQ(engine::Prefs::GetInt("Cash", 50), 50) << "prefs";
        EXPECT_TRUE(engine::App::Get().online()) << "app services";
        EXPECT_EQ(engine::App::Get().dataFolder(), innerData.path());
        EXPECT_EQ(engine::MainThread::Pending(), 0u) << "main-thread queue";
        EXPECT_EQ(counter.get(), 7) << "a run static starts from its declared value";
        EXPECT_EQ(&Runtime::Current().Get<LaterClient>(), &Runtime::Current().Get<LaterClient>());
        counter = 11;
        engine::Prefs::SetInt("Cash", 5);
    }
    EXPECT_EQ(&Runtime::Current(), &outer.runtime());
    EXPECT_EQ(engine::Prefs::GetInt("Cash", 50), 120);
    EXPECT_FALSE(engine::App::Get().online());
    EXPECT_EQ(engine::MainThread::Pending(), 1u);
    EXPECT_EQ(counter.get(), 9);
    // The first draw equals that of a separate generator with the same seed, so the inner run
    // neither drew from the outer source nor reseeded it.
    EXPECT_EQ(engine::Random::Default().NextUInt64(), outerDraw) << "the seeded source";
    // The inner run's settings reached its own folder when it ended.
    test::FreshRun again(innerData.path());
    EXPECT_EQ(engine::Prefs::GetInt("Cash", 50), 5);
}

TEST(RuntimeTest, ARefFromAnEndedRuntimeReadsEmptyThoughTheNextReusesItsSlot) {
    // Declared outside the first run's scope, so that the reference and the id outlive the runtime
    // they came from.
    engine::Ref<engine::GameObject> kept;
    engine::ObjectId keptId;
    {
        test::FreshRun first({});
        engine::World world;
        kept = engine::GameObject::Create("Kept");
        keptId = kept.id();
        ASSERT_TRUE(kept);
    }
    test::FreshRun second({});
    engine::World world;
    engine::GameObject* next = engine::GameObject::Create("Next");
    // With equal indices, a lookup by index alone would take the old id for the new object; the
    // next checks show that it does not.
    EXPECT_EQ(next->id().index, keptId.index) << "the same slot of a new table";
    EXPECT_FALSE(kept);
    EXPECT_EQ(engine::ObjectTable::Find(keptId), nullptr);
    EXPECT_EQ(engine::ObjectTable::Find(next->id()), next);
}

TEST(RuntimeTest, EndingDropsQueuedWorkFirstThenTheLibrariesStateNewestFirst) {
    Journal().clear();
    {
        test::FreshRun run({});
        Runtime::Current().Get<Client>();
        Runtime::Current().Get<LaterClient>();
        // The delay of 60 s keeps the work from running, so its captures can go only when the
        // queue is dropped. Holding them by shared pointer means that copies of the lambda add no
        // entries to the journal.
        engine::MainThread::PostAfter(60.0, [c = std::make_shared<Capture>()] {});
    }
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"queued work gone", "later client gone",
                                        "client gone, own runtime current: yes, queue 0"}));
}

}  // namespace
