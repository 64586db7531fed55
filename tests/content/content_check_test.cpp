/*
 * Checks the content checker from both sides: shipped and known-good content must yield no faults,
 * and damaged content must yield the expected one. Most of the cases come from a table. Each entry
 * edits the parsed JSON of a good fixture, the result is written as Broken.json into a temporary
 * assets folder, and the checker's faults are searched for the entry's message. The loader reads
 * from one global assets folder, so a test must build its AssetsFolder before it calls the
 * checker. The crossing test needs no assets and builds its splines in code.
 */
#include "content_check/content_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/spline/spline_container.h"
#include "engine/world.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path FixtureRoot = fs::path(CURBSIDE_TEST_SOURCE_DIR) / "content" / "fixtures";

// Gives one line per fault and an empty string for none. Comparing that string with "" rather than
// testing for emptiness makes a failing test print the faults themselves.
std::string Joined(const std::vector<content::Fault>& faults) {
    std::string out;
    for (const auto& f : faults)
        out += content::Format(f) + "\n";
    return out;
}

// Points the loader at an assets folder for one test, on a run of its own.
class AssetsFolder {
  public:
    // Members are constructed before this body, so the folder is set once the fresh run exists,
    // not before it.
    explicit AssetsFolder(const fs::path& folder) { engine::App::Get().setAssetsFolder(folder); }
    // Turns stderr output on whatever the test left it at. The body of a destructor runs before
    // members are destroyed, so this happens while run_ is still alive.
    ~AssetsFolder() { engine::Log::SetStderrEnabled(true); }

  private:
    test::FreshRun run_{{}, test::FreshRunOptions().KeepLog()};
};

// The level count must match exactly, while cars and traffic have only a lower bound, so adding a
// car needs no edit here. The counts also catch a check that passes because it looked at nothing.
TEST(ShippedContent, EveryLevelCarAndTrafficTemplatePasses) {
    AssetsFolder assets(CURBSIDE_DEFAULT_ASSETS_DIR);
    content::ContentCheck check;
    const auto faults = check.CheckAll();
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    EXPECT_EQ(check.levelsChecked(), content::ContentCheck::ShippedLevels);
    EXPECT_GE(check.carsChecked(), 5);
    EXPECT_GE(check.trafficChecked(), 3);
}

// This is the baseline for the broken table: those cases start from the same fixtures, so a fault
// here would also turn up in them.
TEST(GoodFixtures, PassUnchanged) {
    AssetsFolder assets(FixtureRoot);
    content::ContentCheck check;
    EXPECT_EQ(Joined(check.CheckLevel("Levels/Good", {"Cars/Good"})), "");
    EXPECT_EQ(Joined(check.CheckCar("Cars/Good")), "");
    EXPECT_EQ(Joined(check.CheckTraffic("Traffic/Good")), "");
}

// Knots at these points, with derived tangents.
engine::Spline Through(const std::vector<glm::vec3>& points) {
    std::vector<engine::SplineKnot> knots;
    for (const glm::vec3& p : points) {
        engine::SplineKnot k;
        k.position = p;
        knots.push_back(k);
    }
    return engine::Spline(knots);
}

// The road runs straight along z for 100 units, so roadT is about z / 100. The lane meets z = 70
// first and z = 30 second, yet the z = 30 pass must come first in the result. That is why laneT
// falls from the first crossing to the second.
TEST(Crossings, AreFoundOncePerPassInRoadOrder) {
    engine::World world;
    auto* roadObject = world.CreateGameObject("Road");
    auto* road = roadObject->AddComponent<engine::SplineContainer>();
    road->setSpline(Through({{0, 0, 0}, {0, 0, 100}}));
    auto* laneObject = world.CreateGameObject("Lane");
    auto* lane = laneObject->AddComponent<engine::SplineContainer>();
    // A hairpin lane across the road at z = 70 and back at z = 30.
    lane->setSpline(Through({{-20, 0, 70}, {20, 0, 70}, {20, 0, 30}, {-20, 0, 30}}));
    const auto crossings = content::FindCrossings(*road, *lane);
    ASSERT_EQ(crossings.size(), 2u);
    // The corners round off, so the passes lie near, not on, z = 30 and z = 70.
    EXPECT_NEAR(crossings[0].roadT, 0.3f, 0.05f);
    EXPECT_NEAR(crossings[1].roadT, 0.7f, 0.05f);
    EXPECT_LT(crossings[1].laneT, crossings[0].laneT);
}

// One broken fixture per fault: the good fixture of its kind with one change.
enum class Kind { Level, Car, Traffic };

// `change` edits the parsed good fixture in place. `expected` is a part of the fault text, so
// wording around it may vary.
struct Broken {
    const char* name;
    Kind kind;
    std::function<void(json&)> change;
    const char* expected;
};

// Looks at direct children only and returns a reference into the document, so assigning through it
// edits the fixture. Throwing on a missing name makes a renamed fixture node fail the test instead
// of leaving the fixture unbroken.
json& Child(json& node, const std::string& name) {
    for (json& c : node["children"])
        if (c["name"] == name) return c;
    throw std::runtime_error("no child " + name);
}

json& Component(json& node, const std::string& type) {
    for (json& c : node["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
}

// Erases the first component of that type. Erasing invalidates the iterator, so the function
// returns at once. Unlike Component, it does nothing when the type is absent.
void Remove(json& node, const std::string& type) {
    auto& list = node["components"];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)["type"] == type) {
            list.erase(it);
            return;
        }
    }
}

json& RoadKnots(json& level) {
    return Component(Child(level, "Road"), "SplineContainer")["spline"]["knots"];
}
json& Marker(json& level) {
    return Child(level, "CheckPoint0");
}
json& Lane(json& level) {
    return Child(Child(level, "Traffic"), "Lane0");
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
const Broken kBroken[] = {
    {"EmptyRoad", Kind::Level, [](json& l) { RoadKnots(l) = json::array(); },
     "the road spline is empty"},
    {"ShortRoad", Kind::Level,
     [](json& l) { RoadKnots(l) = json::parse("[[0,0,0],[0,0,100],[60,0,160]]"); },
     "the road is too short"},
    {"StraightRoad", Kind::Level,
     [](json& l) { RoadKnots(l) = json::parse("[[0,0,0],[0,0,400]]"); }, "the road never turns"},
    {"SpeedBasedRoadAnimator", Kind::Level,
     [](json& l) { Component(Child(l, "CarMount"), "SplineAnimator")["method"] = "Speed"; },
     "speed-based"},
    {"NoRoadRibbon", Kind::Level, [](json& l) { Remove(Child(l, "Road"), "MeshRenderer"); },
     "no road ribbon along the road spline"},
    {"MountOffTheAnimator", Kind::Level,
     [](json& l) { Component(l, "Level")["car"] = "Passengers"; },
     "does not move with the road animator"},
    {"LaneMissesTheRoad", Kind::Level,
     [](json& l) {
         // The lane starts at x = 20 and runs away to x = 80, so it never comes back to x = 0,
         // where the lane of LaneAtTheStart crosses.
         Component(Lane(l), "SplineContainer")["spline"]["knots"] =
             json::parse("[[20,0,60],[80,0,60]]");
     },
     "lane 'Traffic/Lane0' never crosses the road"},
    {"LaneWithoutSpline", Kind::Level, [](json& l) { Remove(Lane(l), "SplineContainer"); },
     "lane 'Traffic/Lane0' has no spline container"},
    {"LaneAtTheStart", Kind::Level,
     [](json& l) {
         Component(Lane(l), "SplineContainer")["spline"]["knots"] =
             json::parse("[[-30,0,5],[30,0,5]]");
     },
     "units from its start"},
    {"NoMarker", Kind::Level, [](json& l) { Marker(l)["tag"] = "Untagged"; },
     "no checkpoint marker"},
    {"MarkerOffTheRoad", Kind::Level,
     [](json& l) {
         // Only a sideways shift, x = 9 at normal height. MarkerOutOfReach keeps x = 0 and raises
         // y to 12 instead, so the two cases separate distance from the road from height above it.
         Marker(l)["position"] = {9, 1.5, 120};
     },
     "marker 'CheckPoint0' is off the road"},
    {"MarkerOutOfReach", Kind::Level,
     [](json& l) {
         Marker(l)["position"] = {0, 12, 120};
     },
     "marker 'CheckPoint0' is out of reach of the trigger of Cars/Good"},
    {"MarkerWithoutVolume", Kind::Level, [](json& l) { Remove(Marker(l), "Collider"); },
     "marker 'CheckPoint0' has no volume"},
    {"MarkerWithoutIdleTween", Kind::Level,
     [](json& l) { Component(Marker(l), "TweenAnimation")["id"] = "Idle"; },
     "has no idle tween 'ByDefaultMoving'"},
    {"MarkerInALane", Kind::Level,
     [](json& l) {
         Marker(l)["position"] = {0, 1.5, 66};
     },
     "units from a lane crossing"},
    {"PassengerRootWithoutChild", Kind::Level,
     [](json& l) { Child(l, "Passengers")["children"] = json::array(); },
     "the passenger root 'Passengers' has no child"},
    {"PassengerWithoutBehaviour", Kind::Level,
     [](json& l) { Remove(Child(Child(l, "Passengers"), "Passenger0"), "Passenger"); },
     "carries no Passenger"},
    {"PassengerFarFromTheMarker", Kind::Level,
     [](json& l) {
         Child(Child(l, "Passengers"), "Passenger0")["position"] = {40, 0, 120};
     },
     "units from marker 'CheckPoint0'"},
    {"UnknownField", Kind::Level, [](json& l) { Component(l, "Level")["roadAnimater"] = ""; },
     "unknown field 'Level.roadAnimater'"},
    {"CarWithoutTrigger", Kind::Car, [](json& c) { Remove(c, "Collider"); },
     "no trigger volume on the root"},
    {"CarVolumeNotATrigger", Kind::Car,
     [](json& c) { Component(c, "Collider")["isTrigger"] = false; }, "is not a trigger"},
    {"CarWithoutPlayer", Kind::Car, [](json& c) { Remove(c, "Player"); },
     "the root carries no Player"},
    {"CarWithoutWheels", Kind::Car,
     [](json& c) { Component(c, "Player")["allWheels"] = json::array(); }, "no wheels"},
    {"SmokeTrailWithoutEffect", Kind::Car,
     [](json& c) { Child(c, "Smoke")["children"] = json::array(); },
     "the smoke trail has no particle effect"},
    {"CarWithoutBlast", Kind::Car,
     [](json& c) { Component(c, "Player")["blastParticle"] = nullptr; }, "no blast effect"},
    {"CarWithoutLook", Kind::Car, [](json& c) { Remove(Child(c, "Body"), "MeshRenderer"); },
     "no mesh renderer"},
    {"TrafficWithoutTaggedVolume", Kind::Traffic,
     [](json& t) { Child(t, "Body")["tag"] = "Untagged"; }, "no child volume tagged 'HurdleCar'"},
    {"TrafficVolumeOnTheRoot", Kind::Traffic,
     [](json& t) {
         t["tag"] = "HurdleCar";
         // The volume is copied to the root before the children are cleared, because it is read
         // from the Body child. The tag and volume both still exist afterwards, just not on a
         // child.
         t["components"].push_back(Component(Child(t, "Body"), "Collider"));
         t["children"] = json::array();
     },
     "no child volume tagged 'HurdleCar'"},
    {"TaggedChildWithoutVolume", Kind::Traffic,
     [](json& t) { Remove(Child(t, "Body"), "Collider"); },
     "is tagged 'HurdleCar' but has no volume"},
    {"TrafficWithoutAnimator", Kind::Traffic, [](json& t) { Remove(t, "SplineAnimator"); },
     "the root carries no spline animator"},
};

class BrokenFixture : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenFixture, IsReported) {
    const Broken& b = GetParam();
    // Indexed by the value of Kind, so the order must follow the enum.
    static const char* const folders[] = {"Levels", "Cars", "Traffic"};
    const std::string folder = folders[static_cast<int>(b.kind)];
    // Declared before `assets`, so it is destroyed after it and the folder outlasts the run that
    // reads from it.
    test::TempFolder root;
    fs::create_directories(root / "Resources");
    // The whole fixture tree is copied because a broken level is still checked against Cars/Good.
    fs::copy(FixtureRoot / "Resources", root / "Resources", fs::copy_options::recursive);
    json node = json::parse(std::ifstream(FixtureRoot / "Resources" / folder / "Good.json"));
    b.change(node);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the checker loads it.
    std::ofstream(root.path() / "Resources" / folder / "Broken.json") << node.dump(2);

    AssetsFolder assets(root.path());
    content::ContentCheck check;
    const std::string path = folder + "/Broken";
    const auto faults = b.kind == Kind::Level ? check.CheckLevel(path, {"Cars/Good"})
                        : b.kind == Kind::Car ? check.CheckCar(path)
                                              : check.CheckTraffic(path);
    // One change may cause several faults, so the message is looked for in all of them.
    EXPECT_NE(Joined(faults).find(b.expected), std::string::npos)
        << "expected \"" << b.expected << "\" in:\n"
        << Joined(faults);
    // Every fault must name the broken resource, not the good car checked along with it.
    for (const auto& f : faults)
        EXPECT_EQ(f.resource, path);
}

INSTANTIATE_TEST_SUITE_P(OnePerFault, BrokenFixture, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST(ContentCheck, TheGameSceneNeedsItsTrafficTemplatesAndASettingsRecordPerLevel) {
    AssetsFolder assets(FixtureRoot);
    content::ContentCheck check;
    // Passed to CheckGameScene as a list that it extends: it starts with Traffic/Good and must end
    // with Traffic/Missing added and Traffic/Good not repeated.
    std::vector<std::string> traffic = {"Traffic/Good"};
    const std::string report = Joined(check.CheckGameScene("Game", {"Levels/Good"}, traffic));
    // Indices count from 0, so even levelIndex 0 needs at least one settings record.
    EXPECT_NE(
        report.find("Scenes/Game: Levels/Good has levelIndex 0, beyond the 0 settings records"),
        std::string::npos)
        << report;
    EXPECT_EQ(traffic, (std::vector<std::string>{"Traffic/Good", "Traffic/Missing"}));
    EXPECT_NE(Joined(check.CheckTraffic("Traffic/Missing")).find("is missing"), std::string::npos);
}

TEST(ContentCheck, AnUnreadableTemplateIsReported) {
    test::TempFolder root;
    fs::create_directories(root / "Resources" / "Levels");
    // The text stops inside the children array, so it is not valid JSON.
    std::ofstream(root / "Resources/Levels/Broken.json")
        << "{\"name\": \"Broken\", \"children\": [";
    AssetsFolder assets(root.path());
    content::ContentCheck check;
    const auto faults = check.CheckLevel("Levels/Broken", {});
    // Stops the test here on an empty list, since front() on an empty vector is undefined.
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().message.find("error while loading 'Levels/Broken'"), std::string::npos)
        << Joined(faults);
}

// The fixtures have their own names, not the shipped ones, so CheckAll must report both the absent
// first level and the absent first car rather than stop at the first gap.
TEST(ContentCheck, AMissingShippedLevelIsReported) {
    test::TempFolder root;
    fs::create_directories(root / "Resources");
    fs::copy(FixtureRoot / "Resources", root / "Resources", fs::copy_options::recursive);
    AssetsFolder assets(root.path());
    content::ContentCheck check;
    const std::string report = Joined(check.CheckAll());
    EXPECT_NE(report.find("Levels/Level0: template 'Levels/Level0' is missing"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Cars/Car0: no player car"), std::string::npos) << report;
}

}  // namespace
