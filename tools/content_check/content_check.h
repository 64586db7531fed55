#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SplineContainer;
}

namespace content {

// One thing wrong with a template, named by its resource path ("Levels/Level3").
struct Fault {
    std::string resource;
    std::string message;
};

// "Levels/Level3: lane 'Traffic/Lane1' never crosses the road".
std::string Format(const Fault& fault);

// Where a traffic lane crosses the road, as normalised positions along both splines.
struct LaneCrossing {
    float roadT = 0.f;
    float laneT = 0.f;
    glm::vec3 point{0.f};
};

// The crossings of the two splines seen from above (world x and z), in road order.
std::vector<LaneCrossing> FindCrossings(const engine::SplineContainer& road,
                                        const engine::SplineContainer& lane);

// What the level data must satisfy beyond its structure.
struct ContentRules {
    float minRoadLength = 300.f;
    float maxRoadLength = 900.f;
    // Total turning along the road, in degrees: a road below it does not turn.
    float minRoadTurn = 30.f;
    // The passenger walks to the first marker at 8 units per second.
    float maxPassengerDistance = 20.f;
    // Along the road: a car stopped at a marker (input locked for 1 s) or waiting at either end
    // must not stand in a lane.
    float minMarkerToCrossing = 15.f;
    float minCrossingToEnds = 15.f;
};

// Loads templates through the engine's resource loader (from the app's assets folder), places
// them in a scratch world of its own, and reports what the game would trip over. Load warnings
// (unknown types or fields, broken references) are faults too. Run it with no other world
// current: it makes its own for each template.
class ContentCheck {
  public:
    explicit ContentCheck(ContentRules rules = {}) : rules_(rules) {}

    // A level, with every given car on its mount (whether the markers are within reach depends
    // on the car's trigger volume).
    std::vector<Fault> CheckLevel(std::string_view path, const std::vector<std::string>& cars);
    std::vector<Fault> CheckCar(std::string_view path);
    std::vector<Fault> CheckTraffic(std::string_view path);

    // The game scene's side of the content: its GameManager lists traffic templates (added to
    // `traffic` for checking) and its LevelManager holds a settings record for every level.
    std::vector<Fault> CheckGameScene(std::string_view scene,
                                      const std::vector<std::string>& levels,
                                      std::vector<std::string>& traffic);

    // "Levels/Level0" to "Levels/Level9" (and any further ones in sequence), "Cars/Car0" onward,
    // every template in Resources/Traffic and the game scene's references to them.
    std::vector<Fault> CheckAll();

    static constexpr int ShippedLevels = 10;
    static constexpr const char* GameScene = "Game";

    // What CheckAll found, for its summary line.
    int levelsChecked() const { return levels_; }
    int carsChecked() const { return cars_; }
    int trafficChecked() const { return traffic_; }

  private:
    ContentRules rules_;
    int levels_ = 0, cars_ = 0, traffic_ = 0;
};

}  // namespace content
