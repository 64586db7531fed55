/*
 * Turns JSON text into prefab trees and scenes and checks the values, references, event calls and
 * log messages that come out. Two small components are described and registered first, because the
 * loader finds types, fields and calls by their text names. The fixture points the app's assets
 * folder at a temporary one, so tests write JSON files there and load them through Resources or
 * World by name. Tests that run through a table of faulty inputs clear the captured log before
 * each case, so that a message from an earlier case cannot satisfy a later check.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/reflection.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

using engine::GameObject;
using engine::Prefab;
using engine::Ref;
using engine::World;

namespace {

enum class Mood { Calm, Angry };

// Not a component: a plain record that the loader fills through its Describe, used both as a
// single nested field and as the element of a list.
struct Tuning {
    float speed = 1.f;
    std::vector<int> steps;
    static void Describe(engine::TypeBuilder<Tuning>& t) {
        t.Field("speed", &Tuning::speed).Field("steps", &Tuning::steps);
    }
};

// A component with one field of each kind the loader handles.
class Widgetish : public engine::Component {
  public:
    // The defaults matter: the tests of rejected numbers expect a field to still hold its default
    // afterwards.
    int count = 0;
    std::string label;
    Mood mood = Mood::Calm;
    glm::vec3 offset{0.f};
    engine::Curve curve;
    Tuning tuning;
    std::vector<Tuning> records;
    Ref<GameObject> target;
    // In JSON this is the path of an object, as for target, but it resolves to the Widgetish on
    // that object.
    Ref<Widgetish> peer;
    engine::PrefabRef spawn;
    engine::WiredEvent onFire;

    // Left out of Describe's fields, so JSON cannot set them; they record which event calls
    // arrived.
    int hits = 0;
    std::string lastArg;
    void Hit() { ++hits; }
    void HitWith(std::string s) { lastArg = s; }
    int Count() { return count; }

    // These strings are the keys used in the JSON and, after "Widgetish.", in event calls, so
    // renaming one means changing the JSON texts and the expected messages too.
    static void Describe(engine::TypeBuilder<Widgetish>& t) {
        t.Field("count", &Widgetish::count)
            .Field("label", &Widgetish::label)
            .Field("mood", &Widgetish::mood)
            .Field("offset", &Widgetish::offset)
            .Field("curve", &Widgetish::curve)
            .Field("tuning", &Widgetish::tuning)
            .Field("records", &Widgetish::records)
            .Field("target", &Widgetish::target)
            .Field("peer", &Widgetish::peer)
            .Field("spawn", &Widgetish::spawn)
            .Field("onFire", &Widgetish::onFire)
            .Op("Hit", &Widgetish::Hit)
            .Op("HitWith", &Widgetish::HitWith)
            .Op("Count", &Widgetish::Count);
    }
};

// Survives scene loads once it is awake.
class Keeper : public engine::Component {
  public:
    void Awake() override { GameObject::DontDestroyOnLoad(&gameObject()); }
};

}  // namespace

// Maps the JSON text to the value, so "mood": "Angry" loads as Mood::Angry.
ENGINE_ENUM_NAMES(Mood, {"Calm", Mood::Calm}, {"Angry", Mood::Angry});
// The registered name is what "type" gives in JSON; a name that is not registered, such as "Nope"
// below, is logged and the rest of the object still loads.
ENGINE_REGISTER_COMPONENT(Widgetish)
ENGINE_REGISTER_COMPONENT(Keeper)

namespace {

// Paths leave out Root itself: "Arm/Hand" is the child Hand of its child Arm. Hand starts inactive
// so that the SetActive call has a visible effect, and Arm carries a Widgetish without fields to
// receive the other two calls.
const char* kTree = R"({
  "name": "Root",
  "components": [{
    "type": "Widgetish", "count": 3, "label": "hi", "mood": "Angry", "offset": [1, 2, 3],
    "curve": [[0, 0], [1, 2]],
    "tuning": {"speed": 4.5, "steps": [1, 2]},
    "records": [{"speed": 2}, {"speed": 3}],
    "target": "Arm/Hand", "peer": "Arm",
    "onFire": [{"target": "Arm", "call": "Widgetish.Hit"}, {"target": "Arm", "call": "Widgetish.HitWith", "arg": "x"},
               {"target": "Arm/Hand", "call": "GameObject.SetActive", "arg": true}]
  }],
  "children": [
    {"name": "Arm", "position": [0, 1, 0], "components": [{"type": "Widgetish"}],
     "children": [{"name": "Hand", "active": false, "rotation": [0, 90, 0]}]}
  ]
})";

class PrefabTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::App::Get().setAssetsFolder(assets.path()); }
    // Creates the parent folders first, since an ofstream does not. The stream is a temporary,
    // closed at the end of its statement, so the text is in the file before the test loads it.
    void Write(const std::string& relative, const std::string& text) {
        auto file = assets.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Members are destroyed in reverse order, so the world goes first and the folder last.
    test::TempFolder assets;
    test::FreshRun run_{{}};
    World world;
};

TEST_F(PrefabTest, FieldsReferencesAndWiringSurviveCloning) {
    auto prefab = Prefab::Parse(kTree, "tree");
    ASSERT_TRUE(prefab);
    // Two clones of one template, so that a reference or call leaking from one into the other
    // shows up.
    GameObject* a = prefab->Instantiate();
    GameObject* b = prefab->Instantiate();
    auto* w = a->GetComponent<Widgetish>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->count, 3);
    EXPECT_EQ(w->label, "hi");
    EXPECT_EQ(w->mood, Mood::Angry);
    EXPECT_EQ(w->offset, glm::vec3(1, 2, 3));
    // Halfway between the keys (0, 0) and (1, 2) the value is 1.
    EXPECT_FLOAT_EQ(w->curve.Evaluate(0.5f), 1.f);
    EXPECT_FLOAT_EQ(w->tuning.speed, 4.5f);
    EXPECT_EQ(w->tuning.steps, (std::vector<int>{1, 2}));
    ASSERT_EQ(w->records.size(), 2u);
    EXPECT_FLOAT_EQ(w->records[1].speed, 3.f);

    // References point into each clone, not into the template or the other clone.
    GameObject* hand = &a->transform().Find("Arm/Hand")->gameObject();
    EXPECT_EQ(w->target.get(), hand);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_EQ(w->peer.get(), a->transform().Find("Arm")->gameObject().GetComponent<Widgetish>());
    EXPECT_NE(b->GetComponent<Widgetish>()->peer.get(), w->peer.get());

    // Runs the three calls wired in kTree: Hit raises the count on Arm to 1, HitWith passes it
    // "x", and SetActive turns Hand on. The other clone's Arm must stay at 0 hits, which shows
    // that event targets are resolved per clone as well.
    w->onFire.Invoke();
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_EQ(w->peer->hits, 1);
    EXPECT_EQ(w->peer->lastArg, "x");
    EXPECT_EQ(b->GetComponent<Widgetish>()->peer->hits, 0);
    // std::get throws if the result holds another type, so this checks the int as well as its
    // value.
    EXPECT_EQ(std::get<int>(w->Call("Count")), 3);
}

TEST_F(PrefabTest, BadInputIsReportedAndNeverCrashes) {
    struct Case {
        const char* text;
        bool loads;
        const char* logged;
    };
    // Faults in the JSON itself, in the tree or in an object's own members make Parse return
    // nothing. An unknown component type, an unknown field, an unresolved reference or a bad field
    // value is only logged, and the prefab still loads. The number 1e999 is in the first group
    // even as a component field, because it exceeds a double and the JSON parser itself stops;
    // 1e300 parses, but does not fit the float of a position. Column 52 is where the text 1e999
    // ends on its line.
    const Case cases[] = {
        {"{\"name\": \"A\",\n \"components\": [}", false, "line 2"},
        {"{\"name\": \"A\", \"children\": 5}", false, "\"children\" of A is not a list"},
        {"{\"name\": \"A\", \"position\": [1, 2]}", false, "'position' of A is not [x, y, z]"},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Nope\"}]}", true,
         "unknown component type 'Nope'"},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Widgetish\", \"colour\": 1}]}", true,
         "unknown field 'Widgetish.colour'"},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Widgetish\", \"target\": \"No/Such\"}]}",
         true, "reference path 'No/Such' matches nothing"},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Widgetish\", \"count\": \"three\"}]}",
         true, "bad value \"three\""},
        {"{\"name\": \"A\", \"components\": [{\"type\": \"Widgetish\", \"spawn\": "
         "\"Gone/Thing\"}]}",
         true, "template 'Gone/Thing' not found"},
        // Faults of the JSON library beyond syntax, and members of the wrong kind.
        {"{\"name\": \"A\",\n \"components\": [{\"type\": \"Widgetish\", \"count\": 1e999}]}",
         false, "line 2, column 52 (/components/0/count): number overflow parsing '1e999'"},
        {"{\"name\": 5}", false, "\"name\" of an object under '' is not a text"},
        {"{\"name\": \"A\", \"tag\": 5}", false, "\"tag\" of A is not a text"},
        {"{\"name\": \"A\", \"active\": \"yes\"}", false, "\"active\" of A is not true or false"},
        {"{\"name\": \"A\", \"rotation\": [0, 0, \"x\", 1]}", false,
         "'rotation' of A is not [x, y, z] or [x, y, z, w]"},
        {"{\"name\": \"A\", \"position\": [1e300, 0, 0]}", false,
         "'position' of A is not [x, y, z]"},
        {"{\"name\": \"A\", \"children\": [{\"name\": \"B\", \"scale\": -1e300}]}", false,
         "'scale' of A/B is not [x, y, z]"},
    };
    for (const Case& c : cases) {
        engine::Log::ClearCaptured();
        auto prefab = Prefab::Parse(c.text, "case.json");
        EXPECT_EQ(static_cast<bool>(prefab), c.loads) << c.text;
        EXPECT_TRUE(engine::Log::Contains(c.logged)) << c.text;
        EXPECT_TRUE(engine::Log::Contains("case.json")) << "the message names the file: " << c.text;
    }
}

// A number that the field's type cannot hold is a warning naming the field, which keeps its value.
TEST_F(PrefabTest, NumbersBeyondAFieldsTypeAreReportedAndLeftOut) {
    struct Case {
        const char* fields;
        const char* logged;
    };
    // The int limit is 2147483647, so 10000000000 and 3000000000 are too large, and a float ends
    // near 3.4e38, so 1e39 is too. The value 4294967296 is 2^32, whose low 32 bits are 0, the same
    // as Mood::Calm: only the log message tells a rejection from a silent truncation there.
    const Case cases[] = {
        {R"("count": 5.0e55)", "value 5e+55 for Root Widgetish.count does not fit"},
        {R"("count": -5.0e55)", "value -5e+55 for Root Widgetish.count does not fit"},
        {R"("count": 10000000000)", "value 10000000000 for Root Widgetish.count does not fit"},
        {R"("count": 18446744073709551615)", "for Root Widgetish.count does not fit"},
        {R"("mood": 4294967296)", "value 4294967296 for Root Widgetish.mood does not fit"},
        {R"("offset": [0, 1e300, 0])", "bad value [0,1e+300,0] for Root Widgetish.offset"},
        {R"("curve": [[0, 0], [1, 1e39]])", "bad value [[0,0],[1,1e+39]] for Root Widgetish.curve"},
        {R"("tuning": {"speed": 1e300})",
         "value 1e+300 for Root Widgetish.tuning.speed does not fit"},
        {R"("tuning": {"steps": [1, 2.5e10]})", "for Root Widgetish.tuning.steps does not fit"},
        {R"("onFire": [{"target": "", "call": "Widgetish.HitWith", "arg": 1e39}])",
         "bad argument for event call Widgetish.HitWith of Root Widgetish.onFire"},
        {R"("onFire": [{"target": "", "call": "Widgetish.HitWith", "arg": 3000000000}])",
         "bad argument for event call Widgetish.HitWith of Root Widgetish.onFire"},
    };
    for (const Case& c : cases) {
        engine::Log::ClearCaptured();
        const std::string text =
            std::string(R"({"name": "Root", "components": [{"type": "Widgetish", )") + c.fields +
            "}]}";
        auto prefab = Prefab::Parse(text, "case.json");
        ASSERT_TRUE(prefab) << text;
        EXPECT_TRUE(engine::Log::Contains(c.logged)) << text;
        EXPECT_TRUE(engine::Log::Contains("case.json: ")) << text;
        // Reads the template's own component without instantiating it. One case sets one field,
        // yet all these defaults are checked every time, so a bad value must not disturb its
        // neighbours either.
        const auto* w = prefab->root().GetComponent<Widgetish>();
        EXPECT_EQ(w->count, 0) << text;
        EXPECT_EQ(w->mood, Mood::Calm) << text;
        EXPECT_EQ(w->offset, glm::vec3(0.f)) << text;
        EXPECT_FLOAT_EQ(w->tuning.speed, 1.f) << text;
        // Both outcomes are accepted: the call dropped altogether, or kept with an empty argument.
        // The empty() test comes first so that calls[0] is read only when it exists.
        EXPECT_TRUE(w->onFire.calls.empty() ||
                    std::holds_alternative<std::monostate>(w->onFire.calls[0].arg))
            << text;
    }
}

TEST_F(PrefabTest, TemplatesByResourcePathAreCachedAndNest) {
    Write("Resources/Parts/Wheel.json",
          R"({"name": "Wheel", "scale": 0.5, "components": [{"type": "Widgetish", "count": 7}]})");
    // The nested entry overrides the wheel's name and position, while its scale and component come
    // from Wheel.json. The target path therefore uses the new name, FrontWheel.
    Write("Resources/Cars/Car0.json", R"({"name": "Car0", "children": [
        {"prefab": "Parts/Wheel", "name": "FrontWheel", "position": [0, 0, 1]}],
        "components": [{"type": "Widgetish", "target": "FrontWheel", "spawn": "Parts/Wheel"}]})");
    // Resource paths leave out the Resources folder and the .json ending.
    auto car = engine::Resources::Load("Cars/Car0");
    ASSERT_TRUE(car);
    // Compares the handles themselves: a second load must return the cached template, not an equal
    // copy.
    EXPECT_EQ(engine::Resources::Load("Cars/Car0"), car);
    GameObject* parent = GameObject::Create("Mount");
    GameObject* c = car->Instantiate(&parent->transform());
    auto* w = c->GetComponent<Widgetish>();
    ASSERT_TRUE(w->target);
    EXPECT_EQ(w->target->name(), "FrontWheel");
    EXPECT_EQ(w->target->GetComponent<Widgetish>()->count, 7);
    // A single number for "scale" applies to all three axes.
    EXPECT_EQ(w->target->transform().localScale(), glm::vec3(0.5f));
    ASSERT_TRUE(w->spawn.get());
    GameObject* spare = w->spawn.get()->Instantiate({1, 2, 3}, engine::Transform::Euler({0, 0, 0}),
                                                    &parent->transform());
    EXPECT_EQ(spare->transform().position(), glm::vec3(1, 2, 3));

    // A names itself as its child, so expanding it would never end; the load must notice this and
    // return nothing.
    Write("Resources/Loop/A.json", R"({"name": "A", "children": [{"prefab": "Loop/A"}]})");
    EXPECT_FALSE(engine::Resources::Load("Loop/A"));
    EXPECT_TRUE(engine::Log::Contains("contains itself"));
}

TEST_F(PrefabTest, SceneLoadReplacesTheSceneAndKeepsPersistentObjects) {
    // The build index is the place in this list, from 0: Splash is 0 and Game is 1.
    Write("Scenes/build_list.json", R"({"scenes": ["Splash", "Game"]})");
    Write("Scenes/Splash.json", R"({"objects": [
        {"name": "Services", "components": [{"type": "Keeper"}]},
        {"name": "Logo", "components": [{"type": "Widgetish", "peer": "Services/Inner"}]},
        {"name": "Services2", "children": [{"name": "Inner", "components": [{"type": "Widgetish"}]}]}]})");
    Write("Scenes/Game.json", R"({"objects": [{"name": "Level"}]})");
    ASSERT_TRUE(world.LoadBuildList());
    ASSERT_TRUE(world.LoadSceneNow("Splash"));
    EXPECT_EQ(world.activeScene().buildIndex(), 0);
    // A Ref tests false once its object is destroyed, so these two later show which object
    // outlived the scene change.
    Ref<GameObject> logo(world.Find("Logo"));
    Ref<GameObject> services(world.Find("Services"));
    ASSERT_TRUE(logo && services);
    EXPECT_EQ(logo->GetComponent<Widgetish>()->peer.get(), nullptr)
        << "'Services/Inner' is not a path in this file";

    world.LoadScene(1);
    EXPECT_EQ(world.activeScene().name(), "Splash") << "the load waits for the end of the frame";
    // The tick carries out the load requested above. Logo goes with its scene, while Services
    // stays because its Keeper marked it; the Find below confirms it is the same object and not a
    // new one.
    world.Tick(0.1);
    EXPECT_EQ(world.activeScene().name(), "Game");
    EXPECT_FALSE(logo);
    EXPECT_TRUE(services);
    EXPECT_NE(world.Find("Level"), nullptr);
    EXPECT_EQ(world.Find("Services"), services.get());

    // Only indices 0 and 1 exist. The fault is logged at the request itself, without waiting for a
    // tick.
    world.LoadScene(5);
    EXPECT_TRUE(engine::Log::Contains("build index 5"));
    EXPECT_FALSE(world.LoadSceneNow("Missing"));
    EXPECT_EQ(world.activeScene().name(), "Game") << "a failed load leaves the scene as it was";

    // A number beyond double range fails the load with a line naming the file and the place.
    Write("Scenes/Broken.json",
          "{\"objects\": [{\"name\": \"Level\", \"position\": [1e999, 0, 0]}]}");
    engine::Log::ClearCaptured();
    EXPECT_FALSE(world.LoadSceneNow("Broken"));
    // The column is where the number ends: 1e999 takes columns 45 to 49 of the text.
    EXPECT_TRUE(
        engine::Log::Contains("Broken.json at line 1, column 49 (/objects/0/position/0): "
                              "number overflow parsing '1e999'"));
    EXPECT_EQ(world.activeScene().name(), "Game");
}

TEST_F(PrefabTest, ADamagedBuildListNamesTheFileAndThePlace) {
    // The place counts from 0, so /scenes/1 is the second entry. A top-level list has no "scenes"
    // member and gives the same message as one of the wrong kind.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"scenes": ["Splash", 1e999]})", "(/scenes/1): number overflow parsing '1e999'"},
        {R"({"scenes": ["Splash", 2]})", "(/scenes/1): not a scene name"},
        {R"({"scenes": "Splash"})", ": \"scenes\" is not a list"},
        {R"(["Splash"])", ": \"scenes\" is not a list"},
    };
    for (const auto& [text, logged] : cases) {
        Write("Scenes/build_list.json", text);
        engine::Log::ClearCaptured();
        EXPECT_FALSE(world.LoadBuildList()) << text;
        // The path depends on the temporary folder, so it is checked here, apart from the fixed
        // part of the message in the table.
        EXPECT_TRUE(engine::Log::Contains("Malformed build list " +
                                          (assets.path() / "Scenes/build_list.json").string()))
            << text;
        EXPECT_TRUE(engine::Log::Contains(logged)) << text;
    }
}

}  // namespace
