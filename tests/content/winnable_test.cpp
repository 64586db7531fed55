// Every shipped level is driven from the game scene with every car, the way a careful player
// would: hold; release while a traffic car is about to cross ahead; hold again. Each run must reach
// the win panel without a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content_check/content_check.h"
#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
#include "engine/ui/hold_area.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/screens/ui_manager.h"
#include "game/services/analytics_manager.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace {

using engine::GameObject;

constexpr double kFrame = 1.0 / 60;
// Game time a run may take before it counts as stuck.
constexpr double kGiveUpSeconds = 240;
// Extra room around both cars in a crossing, in length units, and in time around a pass.
constexpr float kRoom = 1.f;
constexpr float kTimeRoom = 0.3f;
// How far ahead in time the player looks.
constexpr float kHorizon = 6.f;
// Half a lane's width, which a traffic car keeps within.
constexpr float kLaneHalfWidth = 2.5f;
// The level loader's traffic: three cars per lane, spawned 2.5 s apart at j x 0.05 of the lane,
// driving 10 units per second.
constexpr float kSpawnSeconds = 2.5f;
constexpr float kSpawnOffset = 0.05f;
constexpr int kCarsPerLane = 3;
constexpr float kTrafficSpeed = 10.f;
// A car not spawned yet may be the longest model (the bus).
constexpr float kLongestTrafficHalfLength = 4.5f;

const engine::Collider* VolumeOf(const GameObject& root, const char* tag) {
    if (tag == nullptr || root.CompareTag(tag))
        if (auto* c = root.GetComponent<engine::Collider>()) return c;
    for (const auto& child : root.children())
        if (const engine::Collider* c = VolumeOf(*child, tag)) return c;
    return nullptr;
}

engine::HoldArea* FindHoldArea(engine::World& world) {
    engine::HoldArea* found = nullptr;
    world.ForEachRoot([&](GameObject& root) {
        if (!found) found = root.GetComponentInChildren<engine::HoldArea>();
    });
    return found;
}

// One lane's crossing of the road, with what the player needs to judge it.
struct Crossing {
    const engine::SplineContainer* lane = nullptr;
    float roadAt = 0.f;  // along the road
    float laneAt = 0.f;  // along the lane
    float laneLength = 0.f;
    double firstSpawn = -1.0;  // game time the lane's first car appeared
};

// A pass of a traffic car through a crossing, in seconds from now.
struct Window {
    float from, to;
};

// The player's judgement. It sees what a player sees on screen: where its car and the traffic
// cars are, how fast they go, and where the lanes cross the road.
class CarefulPlayer {
  public:
    explicit CarefulPlayer(engine::World& world) : world_(world) {}

    // Called once per frame, before the tick: press or release the hold area, or leave it.
    void Frame() {
        game::Level* level = game::Level::Instance.get();
        game::LevelManager* loader = game::LevelManager::Instance.get();
        game::GameManager* game = game::GameManager::Instance.get();
        engine::HoldArea* area = FindHoldArea(world_);
        if (!level || !loader || !game || !area || !loader->instantiatedCar) return;
        if (!Prepare(*level, *loader)) return;
        if (game->currentState != game::GameState::GameResume) return;

        const float s = level->CurrentSpeedMultiplier();
        const bool driving = fingerDown_ && s > 0.f;
        if (fingerDown_ && !driving && framesSincePress_ > 2) {
            // Stopped by a marker while the finger stayed down: lift it to press again.
            Touch(*area, false);
            return;
        }
        ++framesSincePress_;
        if (!fingerDown_) {
            if (SafeToHold(*level, *loader, 0.f)) Touch(*area, true);
            return;
        }
        if (!SafeToHold(*level, *loader, s) && CanStopInTime(*level, s)) Touch(*area, false);
    }

    int releases() const { return releases_; }

  private:
    void Touch(engine::HoldArea& area, bool press) {
        auto& ui = world_.GetSystem<engine::UISystem>();
        if (press ? ui.Press(area.gameObject()) : ui.Release(area.gameObject())) {
            fingerDown_ = press;
            framesSincePress_ = 0;
            if (!press) ++releases_;
        }
    }

    // Reads the level's layout once, and the player car's size.
    bool Prepare(game::Level& level, game::LevelManager& loader) {
        engine::SplineAnimator* animator = level.roadAnimator.get();
        road_ = animator ? animator->container() : nullptr;
        if (!road_ || !level.aiCarsParent) return false;
        if (!prepared_) {
            prepared_ = true;
            roadLength_ = road_->CalculateLength();
            for (const auto& laneObject : level.aiCarsParent->children()) {
                auto* lane = laneObject->GetComponent<engine::SplineContainer>();
                if (!lane) continue;
                const float laneLength = lane->CalculateLength();
                for (const content::LaneCrossing& c : content::FindCrossings(*road_, *lane))
                    crossings_.push_back(
                        {lane, c.roadT * roadLength_, c.laneT * laneLength, laneLength});
            }
            std::sort(crossings_.begin(), crossings_.end(),
                      [](const Crossing& a, const Crossing& b) { return a.roadAt < b.roadAt; });
            GameObject* car = loader.instantiatedCar.get();
            if (const engine::Collider* trigger = VolumeOf(*car, nullptr)) {
                playerHalfLength_ = trigger->size().z / 2.f;
                playerHalfWidth_ = trigger->size().x / 2.f;
            }
            for (const auto& child : level.gameObject().children()) {
                if (child->CompareTag("CheckPointToPick")) markers_.push_back(child.get());
            }
        }
        for (Crossing& c : crossings_) {
            if (c.firstSpawn >= 0) continue;
            for (const auto& car : loader._instantiatedAiSpawnCars) {
                auto* a = car ? car->GetComponent<engine::SplineAnimator>() : nullptr;
                if (a && a->container() == c.lane) c.firstSpawn = world_.time();
            }
        }
        return true;
    }

    // Where along the road the next marker that still stands lies, or infinity.
    float NextMarker(float from) const {
        float best = std::numeric_limits<float>::infinity();
        for (const GameObject* m : markers_) {
            if (!m->activeInHierarchy()) continue;
            engine::Spline::Nearest n;
            road_->FindNearest(m->transform().position(), n);
            const float at = n.t * roadLength_ - 2.f;  // the marker's near face
            if (at > from) best = std::min(best, at);
        }
        return best;
    }

    // The passes of traffic through crossing `c` in the next seconds, spawns still to come
    // included.
    std::vector<Window> Passes(const Crossing& c, game::LevelManager& loader) const {
        std::vector<Window> out;
        int spawned = 0;
        auto add = [&](float x, float speed, float halfLength, float delay) {
            const float reach = halfLength + playerHalfWidth_ + kRoom;
            if (speed <= 0.f) {
                if (std::abs(x - c.laneAt) < reach) out.push_back({0.f, kHorizon + 10.f});
                return;
            }
            const float period = c.laneLength / speed;
            float from = (c.laneAt - reach - x) / speed, to = (c.laneAt + reach - x) / speed;
            if (to < 0.f) from += period, to += period;
            for (int loop = 0; loop < 3; ++loop)
                out.push_back({delay + from + static_cast<float>(loop) * period,
                               delay + to + static_cast<float>(loop) * period});
        };
        float speed = kTrafficSpeed, halfLength = 2.f;
        for (const auto& carRef : loader._instantiatedAiSpawnCars) {
            GameObject* car = carRef.get();
            auto* a = car ? car->GetComponent<engine::SplineAnimator>() : nullptr;
            if (!a || a->container() != c.lane) continue;
            ++spawned;
            const engine::Collider* body = VolumeOf(*car, "HurdleCar");
            if (!body || !body->gameObject().activeInHierarchy()) continue;
            halfLength = body->size().z / 2.f;
            speed = a->IsPlaying() && a->duration() > 0.f ? c.laneLength / a->duration() : 0.f;
            add(a->normalizedTime() * c.laneLength, speed, halfLength, 0.f);
        }
        // Cars of this lane not spawned yet start playing at their spawn time.
        const double since = c.firstSpawn < 0 ? 0.0 : world_.time() - c.firstSpawn;
        for (int j = spawned; j < kCarsPerLane; ++j) {
            const float delay =
                std::max(0.f, static_cast<float>(static_cast<float>(j) * kSpawnSeconds - since));
            add(static_cast<float>(j) * kSpawnOffset * c.laneLength, kTrafficSpeed,
                kLongestTrafficHalfLength, delay);
        }
        return out;
    }

    // Would holding from now (with the speed `s` the car would keep: 0 after a new press) carry
    // the car through every crossing ahead while no traffic car is in it?
    bool SafeToHold(game::Level& level, game::LevelManager& loader, float s) const {
        const engine::SplineAnimator& animator = *level.roadAnimator;
        const float duration = animator.duration();
        if (duration <= 0.f || roadLength_ <= 0.f) return true;
        float t = animator.normalizedTime();
        const float start = t * roadLength_;
        const float stopAt = NextMarker(start + playerHalfLength_) - playerHalfLength_;
        const float T = level.transitionDuration;
        const float dt = static_cast<float>(kFrame);
        const float reach = playerHalfLength_ + kRoom + kLaneHalfWidth;
        const float fullBrake = BrakeDistance(level, 1.f);
        float clearedAt = -1.f;  // the far edge of the last crossing judged
        for (const Crossing& c : crossings_) {
            if (c.roadAt + reach < start) continue;
            if (c.roadAt - reach > stopAt) break;
            // A crossing with room to brake before it is judged once the car is past the one
            // before.
            if (clearedAt >= 0.f && c.roadAt - reach - clearedAt > fullBrake + kRoom) break;
            clearedAt = c.roadAt + reach;
            // When the player's car would be in the crossing.
            float enter = -1.f, leave = -1.f, d = start, speed = s, tt = t;
            for (float time = 0.f; time < kHorizon; time += dt) {
                if (std::abs(d - c.roadAt) < reach) {
                    if (enter < 0.f) enter = time;
                    leave = time;
                } else if (d > c.roadAt) {
                    break;
                }
                const float m = TurnFactor(tt);
                speed = T > 0.f ? std::clamp(speed + m * dt / T, 0.f, 1.f) : 1.f;
                tt = std::clamp(tt + dt / duration * speed, 0.f, 1.f);
                d = tt * roadLength_;
            }
            if (enter < 0.f) continue;
            for (const Window& w : Passes(c, loader)) {
                if (w.from < leave + kTimeRoom && enter - kTimeRoom < w.to) return false;
            }
        }
        return true;
    }

    // How far a release brake carries the car from speed s: s x full speed x T x the mean of
    // the ease-out curve over the brake.
    static float BrakeDistance(game::Level& level, float s) {
        float k = 0.f;
        const int steps = 60;
        for (int i = 1; i <= steps; ++i)
            k += level.easeOutCurve.Evaluate(static_cast<float>(i) / steps) / steps;
        return s * game::Level::FullSpeed * level.transitionDuration * k;
    }

    // Would a release now stop the car before the next crossing?
    bool CanStopInTime(game::Level& level, float s) const {
        const float brake = BrakeDistance(level, s);
        const float d = level.roadAnimator->normalizedTime() * roadLength_;
        const float reach = playerHalfLength_ + kRoom + kLaneHalfWidth;
        for (const Crossing& c : crossings_) {
            if (c.roadAt + reach < d) continue;
            if (c.roadAt - reach > d) return d + brake < c.roadAt - reach;
            return false;  // already in it: drive on
        }
        return true;
    }

    float TurnFactor(float t) const {
        glm::vec3 p, a, b, up;
        road_->Evaluate(t, p, a, up);
        road_->Evaluate(t + game::Level::TurnLookAhead, p, b, up);
        const float cosine = std::clamp(glm::dot(a, b), -1.f, 1.f);
        return game::Level::TurnFactorForAngle(std::acos(cosine) * 57.29578f);
    }

    engine::World& world_;
    const engine::SplineContainer* road_ = nullptr;
    float roadLength_ = 0.f;
    std::vector<Crossing> crossings_;
    std::vector<const GameObject*> markers_;
    bool prepared_ = false;
    float playerHalfLength_ = 2.f, playerHalfWidth_ = 1.f;
    bool fingerDown_ = false;
    int framesSincePress_ = 0;
    int releases_ = 0;
};

struct Drive {
    int level;
    int car;
};

void PrintTo(const Drive& d, std::ostream* os) {
    *os << "Levels/Level" << d.level << " with Cars/Car" << d.car;
}

std::vector<Drive> AllRuns() {
    std::vector<Drive> runs;
    const std::filesystem::path folder =
        std::filesystem::path(CURBSIDE_DEFAULT_ASSETS_DIR) / "Resources" / "Cars";
    int cars = 0;
    while (std::filesystem::exists(folder / ("Car" + std::to_string(cars) + ".json")))
        ++cars;
    for (int level = 0; level < content::ContentCheck::ShippedLevels; ++level)
        for (int car = 0; car < std::max(cars, 1); ++car)
            runs.push_back({level, car});
    return runs;
}

class ShippedLevel : public ::testing::TestWithParam<Drive> {
  protected:
    test::TempFolder data_;
    test::FreshRun run_{data_.path(), test::FreshRunOptions().OpenPrefs().Seed(1)};
};

TEST_P(ShippedLevel, IsWonByACarefulPlayer) {
    const Drive run = GetParam();
    game::GlobalValues::SetLevelNum(run.level);
    game::GlobalValues::SetCarNum(run.car);
    engine::World world;
    ASSERT_TRUE(world.LoadBuildList());
    ASSERT_TRUE(world.LoadSceneNow("Game"));
    CarefulPlayer player(world);
    bool won = false, crashed = false;
    for (double t = 0; t < kGiveUpSeconds && !won && !crashed; t += kFrame) {
        player.Frame();
        world.Tick(kFrame);
        game::UIManager* screen = game::UIManager::Instance.get();
        ASSERT_NE(screen, nullptr);
        won = screen->gameWinPanel && screen->gameWinPanel->activeInHierarchy();
        crashed = screen->gameFailPanel && screen->gameFailPanel->activeInHierarchy();
    }
    game::Level* level = game::Level::Instance.get();
    const float at = level && level->roadAnimator ? level->roadAnimator->normalizedTime() : -1.f;
    EXPECT_FALSE(crashed) << "crashed at road position " << at << " after " << world.time() << " s";
    EXPECT_TRUE(won) << "no win after " << world.time() << " s; road position " << at;
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    RecordProperty("seconds", std::to_string(world.time()));
    RecordProperty("releases", std::to_string(player.releases()));
}

INSTANTIATE_TEST_SUITE_P(EveryCar, ShippedLevel, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<Drive>& caseInfo) {
                             return "Level" + std::to_string(caseInfo.param.level) + "_Car" +
                                    std::to_string(caseInfo.param.car);
                         });

}  // namespace
