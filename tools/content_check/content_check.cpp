/*
 * Loads game templates and a scene through the engine and turns what is wrong with them into
 * resource-and-message faults. CheckAll gathers the cars first, because CheckLevel mounts them to
 * test whether they reach the markers, then runs the levels, the game scene and the traffic
 * templates. The level, car and traffic checks instantiate their subject through a Scratch and
 * write to a Report, which appends to the vector the check returns. A check stops early when an
 * object the later steps need is absent; otherwise it carries on to gather further faults. The
 * captured engine log and the resource cache are shared by these checks and cleared around loads.
 */
#include "content_check/content_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "engine/effects/particle_effect.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/prefab.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
#include "engine/tween/tween_animation.h"
#include "engine/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/passenger.h"
#include "game/gameplay/player.h"

namespace content {
namespace {

using engine::GameObject;

constexpr const char* MarkerTag = "CheckPointToPick";
constexpr const char* TrafficVolumeTag = "HurdleCar";
constexpr const char* IdleTweenId = "ByDefaultMoving";
// Without a road ribbon the markers are measured against this half width.
constexpr float DefaultRoadHalfWidth = 3.f;
// How far around a marker the car is swept along the road to find a touch.
constexpr float ReachSweep = 12.f;
// Away from the road's ends, this spacing tries about 97 car positions over the 24 units centred
// on the marker.
constexpr float ReachStep = 0.25f;

// Rounds to one decimal for messages, so 12.34 reads 12.3. Comparisons use the unrounded value, so
// a length just under a limit can print as the limit itself.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Collects faults for one template.
struct Report {
    std::string resource;
    // Refers to the caller's vector, which must outlive the report.
    std::vector<Fault>& out;
    void Add(std::string message) { out.push_back({resource, std::move(message)}); }
};

// The object's path below `root` ("Traffic/Lane1"; "" for the root itself).
std::string PathBelow(const GameObject& object, const GameObject& root) {
    std::string path;
    // Climbs from the object and puts each name in front: "Lane1", then "Traffic/Lane1". If root
    // is no ancestor, the climb ends at the topmost object and gives the whole path.
    for (const GameObject* o = &object; o && o != &root; o = o->parent())
        path = path.empty() ? o->name() : o->name() + "/" + path;
    return path;
}

std::string Quoted(const GameObject& object, const GameObject& root) {
    return "'" + PathBelow(object, root) + "'";
}

// Calls fn on the object itself, then on its children in order, depth first. A search that keeps
// its first hit therefore prefers a parent to its descendants.
void ForEachBelow(const GameObject& object, const std::function<void(const GameObject&)>& fn) {
    fn(object);
    for (const auto& child : object.children())
        ForEachBelow(*child, fn);
}

// An object counts as being under itself, so a car mount that is the animator's own object is
// accepted.
bool IsUnder(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

// A template instantiated into a scratch world, with the load and wake-up warnings and errors
// that it caused.
class Scratch {
  public:
    // world_ is constructed before this body runs, so lines logged while it was being set up are
    // dropped too.
    Scratch() { engine::Log::ClearCaptured(); }

    GameObject* Instantiate(Report& report, std::string_view path,
                            engine::Transform* parent = nullptr) {
        if (!engine::Resources::Exists(path)) {
            report.Add("template '" + std::string(path) + "' is missing");
            return nullptr;
        }
        // A fresh load, so that its warnings show again in every check.
        engine::Resources::ClearCache();
        // Lines from earlier work must not be blamed on this template.
        engine::Log::ClearCaptured();
        std::shared_ptr<const engine::Prefab> prefab = engine::Resources::Load(path);
        GameObject* object = prefab ? prefab->Instantiate(parent) : nullptr;
        // The log is read after Instantiate, so it covers both the load and the wake-up; Info
        // lines are no faults.
        for (const engine::LogLine& line : engine::Log::Captured()) {
            if (line.level != engine::LogLevel::Info)
                report.Add(std::string(engine::Log::LevelName(line.level)) + " while loading '" +
                           std::string(path) + "': " + line.text);
        }
        engine::Log::ClearCaptured();
        // A null prefab adds nothing here; what the load logged as a warning or error is already
        // in the report.
        if (!object && prefab) report.Add("template could not be instantiated");
        return object;
    }

  private:
    // Callers keep the Scratch alive for as long as they use the pointers Instantiate returned.
    engine::World world_;
};

// The spline's points seen from above at steps of at most one length unit.
std::vector<glm::vec2> Polyline(const engine::SplineContainer& spline, int& sections) {
    // A length of 10.3 gives 11 sections and 12 points; a length of zero still gives one section.
    // The count goes back to the caller, which needs it to turn a segment index into a spline
    // parameter.
    const float length = spline.CalculateLength();
    sections = std::max(1, static_cast<int>(std::ceil(length)));
    std::vector<glm::vec2> out;
    out.reserve(static_cast<size_t>(sections) + 1);
    for (int i = 0; i <= sections; ++i) {
        const glm::vec3 p =
            spline.EvaluatePosition(static_cast<float>(i) / static_cast<float>(sections));
        // Height is dropped, so a lane that passes above or below the road still counts as
        // crossing it.
        out.emplace_back(p.x, p.z);
    }
    return out;
}

// The 2D cross product: zero for parallel vectors, with a sign that tells which way b turns from
// a.
float Cross(const glm::vec2& a, const glm::vec2& b) {
    return a.x * b.y - a.y * b.x;
}

// Parameters (u on a-b, v on c-d) of a proper intersection of two segments.
bool Intersect(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, const glm::vec2& d,
               float& u, float& v) {
    // Solves a + u*r = c + v*s. For a=(0,0), b=(2,0), c=(1,-1), d=(1,1), r is (2,0), s is (0,2)
    // and denom is 4, so u = 2/4 and v = 2/4: the segments meet at their midpoints, (1,0).
    const glm::vec2 r = b - a, s = d - c;
    const float denom = Cross(r, s);
    // Parallel segments, even overlapping ones, and segments of no length count as not meeting;
    // this also keeps the divisions below away from zero.
    if (std::abs(denom) < 1e-9f) return false;
    u = Cross(c - a, s) / denom;
    v = Cross(c - a, r) / denom;
    // The end of each segment is excluded, so a crossing at a joint between two segments belongs
    // to the later one and is not counted twice. A touch exactly at the last point of a polyline
    // is not counted.
    return u >= 0.f && u < 1.f && v >= 0.f && v < 1.f;
}

// Sum of the road's changes of direction, in degrees, measured every few units.
float TotalTurn(const engine::SplineContainer& road) {
    const float length = road.CalculateLength();
    // A 100-unit road is measured in 25 steps, and a very short one in at least two. A wiggle that
    // starts and ends between two samples does not show.
    const int steps = std::max(2, static_cast<int>(length / 4.f));
    float total = 0.f;
    glm::vec3 p, previous, up;
    // Puts the tangent at the start into previous, so the first step has something to compare
    // with.
    road.Evaluate(0.f, p, previous, up);
    for (int i = 1; i <= steps; ++i) {
        glm::vec3 tangent;
        road.Evaluate(static_cast<float>(i) / static_cast<float>(steps), p, tangent, up);
        // For unit tangents the dot product is the cosine of the angle between them. Rounding can
        // push it just past 1, where acos gives NaN and would spoil the whole sum, hence the
        // clamp.
        const float c = std::clamp(glm::dot(previous, tangent), -1.f, 1.f);
        // The factor converts radians to degrees. acos has no sign, so bends add up instead of
        // cancelling: 30 degrees left and then 30 right make 60.
        total += std::acos(c) * 57.29578f;
        previous = tangent;
    }
    return total;
}

// The ribbon must refer to this very container, not to another with the same shape. Returns the
// first match in tree order, or null.
const engine::MeshRenderer* RibbonAlong(const GameObject& level,
                                        const engine::SplineContainer& road) {
    const engine::MeshRenderer* found = nullptr;
    ForEachBelow(level, [&](const GameObject& o) {
        for (const engine::MeshRenderer* m : o.GetComponents<engine::MeshRenderer>()) {
            if (!found && m->shape == engine::MeshRenderer::Shape::Ribbon &&
                m->spline.get() == &road)
                found = m;
        }
    });
    return found;
}

// Looks at the marker's own components; a tween on a child does not count.
bool HasIdleTween(const GameObject& marker) {
    for (const engine::TweenAnimation* t : marker.GetComponents<engine::TweenAnimation>())
        if (t->id == IdleTweenId) return true;
    return false;
}

// Accepts a particle effect on the object or on a direct child, but none deeper down.
bool PlaysSomething(const GameObject& effect) {
    if (effect.GetComponent<engine::ParticleEffect>()) return true;
    for (const auto& child : effect.children())
        if (child->GetComponent<engine::ParticleEffect>()) return true;
    return false;
}

// glm indexes the column first, so m[c][r] should be 1 where both are equal and 0 elsewhere. Any
// shift, rotation or scale that changes an element by more than 0.0001 fails.
bool NearIdentity(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(m[c][r] - (c == r ? 1.f : 0.f)) > 1e-4f) return false;
    return true;
}

// A tagged marker ready for the distance and reach tests. The pointers lead into the level
// instance, and roadT is the normalised position, 0 to 1, of the road point nearest to it.
struct Marker {
    const GameObject* object;
    const engine::Collider* volume;
    float roadT;
};

// Sweeps the car mount along the road around the marker: does the car's trigger touch it?
bool Reaches(engine::SplineAnimator& animator, const engine::Collider& trigger,
             const Marker& marker, float roadLength) {
    const engine::OrientedBox target = marker.volume->worldBox();
    // Converts units to normalised time: on a 100-unit road the span is 0.12 and the step 0.0025.
    // A marker at 0.05 is then swept from 0, not -0.07, up to 0.17. roadLength must be above zero.
    const float span = ReachSweep / roadLength, step = ReachStep / roadLength;
    for (float t = std::max(0.f, marker.roadT - span); t <= std::min(1.f, marker.roadT + span);
         t += step) {
        // Moving the animator carries the mount and the car on it, so the trigger's box has to be
        // read again at each step. The animator stays where the sweep ended; CheckLevel resets it
        // later.
        animator.setNormalizedTime(t);
        if (trigger.worldBox().Overlaps(target)) return true;
    }
    return false;
}

}  // namespace

std::string Format(const Fault& fault) {
    return fault.resource + ": " + fault.message;
}

std::vector<LaneCrossing> FindCrossings(const engine::SplineContainer& road,
                                        const engine::SplineContainer& lane) {
    std::vector<LaneCrossing> out;
    // Returns before Polyline would evaluate a spline that has no points.
    if (road.spline().empty() || lane.spline().empty()) return out;
    int roadSections = 0, laneSections = 0;
    const std::vector<glm::vec2> r = Polyline(road, roadSections);
    const std::vector<glm::vec2> l = Polyline(lane, laneSections);
    // Tests every road segment against every lane segment, so a 200-unit road and a 100-unit lane
    // take 20,000 tests.
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        for (size_t j = 0; j + 1 < l.size(); ++j) {
            float u, v;
            if (!Intersect(r[i], r[i + 1], l[j], l[j + 1], u, v)) continue;
            LaneCrossing c;
            // The segment index plus the fraction within it, over the section count: i = 12 and u
            // = 0.5 of 50 sections give 0.25.
            c.roadT = (static_cast<float>(i) + u) / static_cast<float>(roadSections);
            c.laneT = (static_cast<float>(j) + v) / static_cast<float>(laneSections);
            c.point = road.EvaluatePosition(c.roadT);
            out.push_back(c);
        }
    }
    // Road segments are visited in order, but several lane segments can hit the same one, and
    // those hits come in lane order.
    std::sort(out.begin(), out.end(),
              [](const LaneCrossing& a, const LaneCrossing& b) { return a.roadT < b.roadT; });
    return out;
}

std::vector<Fault> ContentCheck::CheckLevel(std::string_view path,
                                            const std::vector<std::string>& cars) {
    std::vector<Fault> faults;
    Report report{std::string(path), faults};
    Scratch scratch;
    GameObject* level = scratch.Instantiate(report, path);
    if (!level) return faults;
    auto* controller = level->GetComponent<game::Level>();
    if (!controller) {
        report.Add("the root carries no Level");
        return faults;
    }

    // The road and the car mount.
    engine::SplineAnimator* animator = controller->roadAnimator.get();
    engine::SplineContainer* road = animator ? animator->container() : nullptr;
    float roadLength = 0.f;
    if (!animator) {
        report.Add("no road animator");
    } else if (!road) {
        report.Add("the road animator follows no spline container");
    } else if (road->spline().empty()) {
        report.Add("the road spline is empty");
        // From here on a null road means there is nothing to measure against, and the later steps
        // skip their road tests.
        road = nullptr;
    } else {
        roadLength = road->CalculateLength();
        if (roadLength < rules_.minRoadLength)
            report.Add("the road is too short: " + Num(roadLength) + " units (at least " +
                       Num(rules_.minRoadLength) + ")");
        if (roadLength > rules_.maxRoadLength)
            report.Add("the road is too long: " + Num(roadLength) + " units (at most " +
                       Num(rules_.maxRoadLength) + ")");
        if (TotalTurn(*road) < rules_.minRoadTurn) report.Add("the road never turns");
        if (animator->method() != engine::SplineAnimator::Method::Time)
            report.Add("the road animator is speed-based; the run controller sets a duration");
        if (!RibbonAlong(*level, *road)) report.Add("no road ribbon along the road spline");
    }
    // The mount has to hang below the animator, since Reaches moves a mounted car just by setting
    // the animator's time.
    GameObject* mount = controller->car.get();
    if (!mount)
        report.Add("no car mount");
    else if (animator && !IsUnder(*mount, animator->gameObject()))
        report.Add("the car mount " + Quoted(*mount, *level) +
                   " does not move with the road animator");

    // The lanes and where they cross the road.
    std::vector<float> crossingsAt;  // along the road, in length units
    GameObject* lanes = controller->aiCarsParent.get();
    if (!lanes) {
        report.Add("no traffic root");
    } else if (lanes->children().empty()) {
        report.Add("the traffic root has no lane");
    } else {
        for (const auto& lane : lanes->children()) {
            auto* spline = lane->GetComponent<engine::SplineContainer>();
            if (!spline) {
                report.Add("lane " + Quoted(*lane, *level) + " has no spline container");
                continue;
            }
            if (spline->spline().empty()) {
                report.Add("lane " + Quoted(*lane, *level) + " has an empty spline");
                continue;
            }
            // The lane's own spline has been checked by now; the crossings need a usable road as
            // well.
            if (!road) continue;
            const std::vector<LaneCrossing> crossings = FindCrossings(*road, *spline);
            if (crossings.empty())
                report.Add("lane " + Quoted(*lane, *level) + " never crosses the road");
            for (const LaneCrossing& c : crossings) {
                const float at = c.roadT * roadLength;
                // Gathered over all lanes for the marker spacing test, so the lanes have to be
                // handled before the markers.
                crossingsAt.push_back(at);
                // On a 100-unit road a crossing at 0.97 lies 97 units along and 3 from the far
                // end. If 3 is below the limit, the message names the nearer end and that
                // distance.
                if (at < rules_.minCrossingToEnds || roadLength - at < rules_.minCrossingToEnds)
                    report.Add("lane " + Quoted(*lane, *level) + " crosses the road " +
                               Num(std::min(at, roadLength - at)) + " units from its " +
                               (at < roadLength / 2 ? "start" : "end"));
            }
        }
    }

    // The markers.
    const engine::MeshRenderer* ribbon = road ? RibbonAlong(*level, *road) : nullptr;
    // The ribbon's width spans the whole road, while markers are measured from its centre line.
    const float halfWidth = ribbon ? ribbon->width / 2.f : DefaultRoadHalfWidth;
    std::vector<Marker> markers;
    int tagged = 0;
    ForEachBelow(*level, [&](const GameObject& o) {
        if (!o.CompareTag(MarkerTag)) return;
        // Counted before the marker's other tests, so the fault for having no marker means that
        // nothing carries the tag.
        ++tagged;
        const std::string name = Quoted(o, *level);
        const auto* volume = o.GetComponent<engine::Collider>();
        if (!volume) report.Add("marker " + name + " has no volume");
        if (!HasIdleTween(o))
            report.Add("marker " + name + " has no idle tween '" + IdleTweenId + "'");
        if (o.parent() && !NearIdentity(o.parent()->transform().localToWorldMatrix()))
            report.Add("marker " + name +
                       " sits under a moved parent: the passenger walks to its local position");
        // Without a road the markers list stays empty, which also skips the passenger distances
        // and the car sweeps below.
        if (!road) return;
        engine::Spline::Nearest nearest;
        glm::vec3 at = o.transform().position();
        // Puts the query point at the height of the road's start, so the marker's own height has
        // little say in which road point is nearest. The offset below is likewise measured from
        // above.
        at.y = road->EvaluatePosition(0.f).y;
        road->FindNearest(at, nearest);
        glm::vec2 offset(at.x - nearest.position.x, at.z - nearest.position.z);
        const float off = glm::length(offset);
        if (off > halfWidth)
            report.Add("marker " + name + " is off the road: " + Num(off) +
                       " units from its centre line");
        // Compares distances along the road, not straight lines: a marker nearest to 0.4 of a
        // 100-unit road stands at 40, so a crossing at 43 is 3 units away.
        for (float c : crossingsAt) {
            if (std::abs(c - nearest.t * roadLength) < rules_.minMarkerToCrossing)
                report.Add("marker " + name + " stands " +
                           Num(std::abs(c - nearest.t * roadLength)) +
                           " units from a lane crossing");
        }
        // Reaches reads the volume's box, so a marker without one is left out.
        if (volume) markers.push_back({&o, volume, nearest.t});
    });
    if (tagged == 0) report.Add("no checkpoint marker tagged '" + std::string(MarkerTag) + "'");
    // Tree order need not be road order, and the passenger test pairs by index.
    std::sort(markers.begin(), markers.end(),
              [](const Marker& a, const Marker& b) { return a.roadT < b.roadT; });

    // The passengers.
    GameObject* passengers = controller->pickAndDropCustomersParent.get();
    if (!passengers) {
        report.Add("no passenger root");
    } else if (passengers->children().empty()) {
        report.Add("the passenger root " + Quoted(*passengers, *level) + " has no child");
    } else {
        const GameObject& first = *passengers->children().front();
        if (!first.GetComponent<game::Passenger>())
            report.Add("the first passenger figure " + Quoted(first, *level) +
                       " carries no Passenger");
        // Each figure that boards wakes the next, so the k-th waits by the k-th marker.
        const auto& figures = passengers->children();
        // Stops at the shorter list; surplus figures or markers have no partner to be measured
        // against.
        for (size_t k = 0; k < figures.size() && k < markers.size(); ++k) {
            // A figure without a Passenger ends the pairing, and the figures after it are not
            // measured.
            if (!figures[k]->GetComponent<game::Passenger>()) break;
            const float d = glm::distance(figures[k]->transform().position(),
                                          markers[k].object->transform().position());
            if (d > rules_.maxPassengerDistance)
                report.Add("passenger figure " + Quoted(*figures[k], *level) + " is " + Num(d) +
                           " units from marker " + Quoted(*markers[k].object, *level) +
                           " (at most " + Num(rules_.maxPassengerDistance) + ")");
        }
    }

    // Every car on the mount: each marker must be within reach of its trigger.
    if (!mount || !animator || !road || markers.empty()) return faults;
    for (const std::string& carPath : cars) {
        std::vector<Fault> ignored;  // the car's own check reports its load
        Report carReport{carPath, ignored};
        // Parenting the car to the mount lets the animator carry it during the sweep.
        GameObject* car = scratch.Instantiate(carReport, carPath, &mount->transform());
        if (!car) continue;
        // Clears any offset or turn saved on the car's root, so the trigger is tested exactly at
        // the mount. The quaternion takes w first, which makes this one the identity.
        car->transform().setLocalPosition(glm::vec3(0.f));
        car->transform().setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        const auto* trigger = car->GetComponent<engine::Collider>();
        // A missing trigger is not reported here, because CheckCar reports it.
        if (trigger) {
            for (const Marker& m : markers) {
                if (!Reaches(*animator, *trigger, m, roadLength))
                    report.Add("marker " + Quoted(*m.object, *level) +
                               " is out of reach of the trigger of " + carPath);
            }
        }
        // The car is not destroyed, so it is switched off before the next one joins it on the
        // mount.
        car->SetActive(false);
    }
    // Undoes the sweeps by putting the mount back at the start of the road.
    animator->setNormalizedTime(0.f);
    return faults;
}

std::vector<Fault> ContentCheck::CheckCar(std::string_view path) {
    std::vector<Fault> faults;
    Report report{std::string(path), faults};
    Scratch scratch;
    GameObject* car = scratch.Instantiate(report, path);
    if (!car) return faults;
    auto* player = car->GetComponent<game::Player>();
    if (!player) report.Add("the root carries no Player");
    const auto* trigger = car->GetComponent<engine::Collider>();
    if (!trigger)
        report.Add("no trigger volume on the root");
    else if (!trigger->isTrigger())
        report.Add("the volume on the root is not a trigger");
    // One renderer anywhere in the car, the root included, is enough.
    bool looks = false;
    ForEachBelow(*car, [&](const GameObject& o) {
        looks = looks || o.GetComponent<engine::MeshRenderer>() != nullptr;
    });
    if (!looks) report.Add("no mesh renderer: the car cannot be seen");
    // The remaining tests read the Player's fields.
    if (!player) return faults;

    if (player->allWheels.empty()) report.Add("no wheels");
    for (size_t i = 0; i < player->allWheels.size(); ++i) {
        if (!player->allWheels[i]) report.Add("wheel " + std::to_string(i) + " is not set");
    }
    // Stricter than PlaysSomething: a particle effect on the smoke object itself does not count.
    if (GameObject* smoke = player->smokeTrailParticle.get()) {
        bool any = false;
        for (const auto& child : smoke->children())
            any = any || child->GetComponent<engine::ParticleEffect>() != nullptr;
        if (!any) report.Add("the smoke trail has no particle effect on a direct child");
    } else {
        report.Add("no smoke trail");
    }
    // Pairs each effect with the word used for it in the messages, so one loop can check them all.
    const std::pair<const char*, GameObject*> effects[] = {
        {"checkpoint", player->checkpointParticle.get()},
        {"blast", player->blastParticle.get()},
        {"win-money", player->winMoneyParticle.get()},
    };
    for (const auto& [name, effect] : effects) {
        if (!effect)
            report.Add(std::string("no ") + name + " effect");
        else if (!PlaysSomething(*effect))
            report.Add(std::string("the ") + name + " effect has no particle effect");
    }
    return faults;
}

std::vector<Fault> ContentCheck::CheckTraffic(std::string_view path) {
    std::vector<Fault> faults;
    Report report{std::string(path), faults};
    Scratch scratch;
    GameObject* root = scratch.Instantiate(report, path);
    if (!root) return faults;
    if (!root->GetComponent<engine::SplineAnimator>())
        report.Add("the root carries no spline animator");
    bool volume = false;
    for (const auto& child : root->children()) {
        // Only direct children are considered; a tagged object deeper down does not count as a
        // volume.
        if (!child->CompareTag(TrafficVolumeTag)) continue;
        if (child->GetComponent<engine::Collider>())
            volume = true;
        else
            report.Add("child " + Quoted(*child, *root) + " is tagged '" + TrafficVolumeTag +
                       "' but has no volume");
    }
    // A tagged child without a volume has its own fault above, and this one is added as well if no
    // other child supplies a volume.
    if (!volume) report.Add(std::string("no child volume tagged '") + TrafficVolumeTag + "'");
    return faults;
}

// Reads the scene as a prefab without instantiating it, so its objects are never woken by this
// check. traffic is both input and output: templates the GameManager lists are added to those
// already there.
std::vector<Fault> ContentCheck::CheckGameScene(std::string_view scene,
                                                const std::vector<std::string>& levels,
                                                std::vector<std::string>& traffic) {
    std::vector<Fault> faults;
    Report report{"Scenes/" + std::string(scene), faults};
    engine::Log::ClearCaptured();
    const std::shared_ptr<engine::Prefab> file = engine::Prefab::LoadFile(
        engine::Resources::AssetPath("Scenes/" + std::string(scene) + ".json"), report.resource);
    engine::Log::ClearCaptured();  // the scene's own load is its owners' to check
    if (!file) {
        report.Add("the scene cannot be read");
        return faults;
    }
    const game::GameManager* outcome = nullptr;
    const game::LevelManager* loader = nullptr;
    for (const auto& root : file->roots()) {
        ForEachBelow(*root, [&](const GameObject& o) {
            // Keeps the first component found, going through the roots in file order.
            if (!outcome) outcome = o.GetComponent<game::GameManager>();
            if (!loader) loader = o.GetComponent<game::LevelManager>();
        });
    }
    if (!outcome) {
        report.Add("no GameManager");
    } else if (outcome->AiCars.empty()) {
        report.Add("GameManager lists no traffic template");
    } else {
        for (const engine::PrefabRef& t : outcome->AiCars) {
            // Skips paths already present, so CheckAll does not check a template twice when it is
            // both in the folder and in the scene.
            if (std::find(traffic.begin(), traffic.end(), t.path()) == traffic.end())
                traffic.push_back(t.path());
        }
    }
    if (!loader) {
        report.Add("no LevelManager");
        // The level indices below are measured against this component's list, so nothing is left
        // to check without it.
        return faults;
    }
    const int records = static_cast<int>(loader->levelSettingsList.size());
    for (const std::string& path : levels) {
        std::shared_ptr<const engine::Prefab> level = engine::Resources::Load(path);
        // A level that does not load or has no Level is passed over; CheckAll has already run
        // CheckLevel on the same paths.
        const auto* controller = level ? level->root().GetComponent<game::Level>() : nullptr;
        // Valid indices run from 0 to records - 1, so with 20 records an index of 20 is a fault.
        if (controller && (controller->levelIndex < 0 || controller->levelIndex >= records))
            report.Add(path + " has levelIndex " + std::to_string(controller->levelIndex) +
                       ", beyond the " + std::to_string(records) + " settings records");
    }
    return faults;
}

std::vector<Fault> ContentCheck::CheckAll() {
    std::vector<Fault> faults;
    auto append = [&faults](std::vector<Fault> more) {
        faults.insert(faults.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
    };
    std::vector<std::string> cars;
    // Cars must be numbered from 0 without gaps: the search ends at the first missing number, so
    // with Car0, Car1 and Car3 only the first two are found.
    for (int i = 0; engine::Resources::Exists("Cars/Car" + std::to_string(i)); ++i)
        cars.push_back("Cars/Car" + std::to_string(i));
    if (cars.empty()) faults.push_back({"Cars/Car0", "no player car"});
    for (const std::string& car : cars)
        append(CheckCar(car));
    cars_ = static_cast<int>(cars.size());

    std::vector<std::string> levels;
    for (int i = 0;; ++i) {
        const std::string path = "Levels/Level" + std::to_string(i);
        // Numbers below ShippedLevels are checked even when the template is absent, so a hole
        // there becomes a "missing" fault. Beyond them the first absent number ends the search.
        if (i >= ShippedLevels && !engine::Resources::Exists(path)) break;
        append(CheckLevel(path, cars));
        levels.push_back(path);
    }
    levels_ = static_cast<int>(levels.size());

    std::vector<std::string> traffic;
    std::error_code ec;
    const std::filesystem::path folder = engine::Resources::AssetPath("Resources/Traffic");
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".json")
            traffic.push_back("Traffic/" + entry.path().stem().string());
    }
    // Directory order is unspecified; sorting keeps the faults in the same order from run to run.
    std::sort(traffic.begin(), traffic.end());
    // The scene is optional: without the file its check is skipped and no fault is added.
    if (std::filesystem::exists(
            engine::Resources::AssetPath("Scenes/" + std::string(GameScene) + ".json"))) {
        append(CheckGameScene(GameScene, levels, traffic));
    }
    if (traffic.empty()) faults.push_back({"Traffic", "no traffic template"});
    // Runs after the scene check, so templates named only by the scene are covered too, and one
    // that does not exist is reported as missing.
    for (const std::string& t : traffic)
        append(CheckTraffic(t));
    traffic_ = static_cast<int>(traffic.size());
    return faults;
}

}  // namespace content
