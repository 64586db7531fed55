/*
 * Builds a JSON snapshot of the running game and a hash over it. CaptureGame reads the world, the
 * game's singletons, the stored preferences and the ad network; Capture adds the session's sounds,
 * haptics and links, then the hash. A missing game singleton gives null, or an empty list for
 * traffic, so a snapshot also works in a scene without a level. Hash passes the state through
 * Text, Fnv1a and HexDigits in turn.
 */
#include "app/game_state_json.h"

#include <cstdio>
#include <functional>

#include "app/app_session.h"
#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/spline/spline_animator.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/passenger.h"
#include "platform/ad_network.h"
#include "platform/ad_sdk_types.h"

namespace app {
namespace {

using Json = nlohmann::json;

Json Vec3(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

// Every stored key of progress and switches that is present, with its value.
Json StoredValues() {
    Json prefs = Json::object();
    auto addInt = [&](const std::string& key) {
        if (engine::Prefs::HasKey(key)) prefs[key] = engine::Prefs::GetInt(key);
    };
    for (const char* key : {"LevelNum", "LevelNumText", "CarNum", "Cash", "Music", "Sound",
                            "Vibration", "consent", "FirebaseRemoteConfig"}) {
        addInt(key);
    }
    // One unlock key per car template, and any stored beyond them.
    for (int i = 0; i < 64; ++i) {
        const std::string key = "CarUnlocked_" + std::to_string(i);
        const bool present = engine::Prefs::HasKey(key);
        // The scan ends at the first index with neither a stored key nor a template, and after 63
        // at the latest: with templates Car0 to Car9 and no further keys it stops at 10.
        if (!present && !engine::Resources::Exists("Cars/Car" + std::to_string(i))) break;
        addInt(key);
    }
    return prefs;
}

Json RunController() {
    game::Level* level = game::Level::Instance.get();
    if (!level) return nullptr;
    Json j;
    j["template"] = level->gameObject().name();
    j["levelIndex"] = level->levelIndex;
    engine::SplineAnimator* road = level->roadAnimator.get();
    // Both arms are wrapped in Json because the conditional operator needs one common type; a
    // missing road gives null.
    j["t"] = road ? Json(road->normalizedTime()) : Json(nullptr);
    j["s"] = level->currentSpeedMultiplier;
    j["flags"] = {{"instantBrake", level->instantBrake},
                  {"winShow", level->winShow},
                  {"suppressBrakeSound", level->suppressBrakeSound}};
    j["lastCheckpointTime"] = level->lastCheckpointTime;
    return j;
}

// A car hit before a revive keeps its root on the lane but hides its tagged body.
bool Shown(engine::GameObject& car) {
    if (!car.activeInHierarchy()) return false;
    for (int i = 0; i < car.transform().childCount(); ++i) {
        engine::GameObject& child = car.transform().GetChild(i).gameObject();
        // The first direct child with this tag decides, so an active root with an inactive tagged
        // body counts as not shown. With no such child the root's own state stands.
        if (child.tag() == "HurdleCar") return child.activeInHierarchy();
    }
    return true;
}

Json Traffic() {
    Json cars = Json::array();
    game::LevelManager* manager = game::LevelManager::Instance.get();
    if (!manager) return cars;
    for (const auto& ref : manager->_instantiatedAiSpawnCars) {
        engine::GameObject* car = ref.get();
        // References whose car is gone are skipped, so the list can be shorter than the manager's.
        if (!car) continue;
        Json c;
        c["path"] = car->path();
        c["active"] = Shown(*car);
        engine::SplineAnimator* animator =
            car->GetComponentInChildren<engine::SplineAnimator>(true);
        engine::SplineContainer* lane = animator ? animator->container() : nullptr;
        c["lane"] = lane ? Json(lane->gameObject().path()) : Json(nullptr);
        c["t"] = animator ? Json(animator->normalizedTime()) : Json(nullptr);
        c["playing"] = animator && animator->IsPlaying();
        cars.push_back(std::move(c));
    }
    return cars;
}

// The player's car in the level: its template's object name ("Car2").
Json PlayerCar() {
    game::LevelManager* manager = game::LevelManager::Instance.get();
    engine::GameObject* car = manager ? manager->instantiatedCar.get() : nullptr;
    if (!car) return nullptr;
    // A list of pairs that each begin with a string becomes a JSON object, not an array.
    return {{"name", car->name()}, {"path", car->path()}, {"active", car->activeInHierarchy()}};
}

Json PassengerState() {
    game::Passenger* passenger = game::Passenger::Instance.get();
    if (!passenger) return nullptr;
    Json p;
    p["path"] = passenger->gameObject().path();
    p["active"] = passenger->gameObject().activeInHierarchy();
    p["moving"] = passenger->isMoving;
    p["position"] = Vec3(passenger->transform().position());
    return p;
}

Json Ads() {
    Json j;
    const auto shown = platform::AdNetwork::Get().shownAd();
    if (shown) {
        j["shown"] = {{"format", platform::AdFormatName(shown->format)},
                      {"adUnitId", shown->adUnitId},
                      {"secondsWatched", shown->secondsWatched},
                      {"rewardSeconds", shown->rewardSeconds},
                      {"rewardEarned", shown->rewardEarned}};
    } else {
        j["shown"] = nullptr;
    }
    bool bannerVisible = false;
    Json banners = Json::array();
    for (const auto& b : platform::AdNetwork::Get().bannerViews()) {
        // Stays true once one banner is both loaded and visible; a loaded but hidden one does not
        // count.
        bannerVisible = bannerVisible || (b.loaded && b.visible);
        // Not the view's id: the network's handles count on across launches of one process.
        banners.push_back({{"adUnitId", b.adUnitId}, {"loaded", b.loaded}, {"visible", b.visible}});
    }
    j["consentForm"] = platform::AdNetwork::Get().consent().formShowing();
    j["bannerVisible"] = bannerVisible;
    j["banners"] = std::move(banners);
    return j;
}

void CollectPanels(const engine::GameObject& o, Json& out) {
    // An inactive object ends the walk here, so panels below it are not listed. A parent is listed
    // before its children.
    if (!o.activeInHierarchy()) return;
    if (GameStateJson::IsPanelName(o.name())) out.push_back(o.path());
    for (const auto& child : o.children())
        CollectPanels(*child, out);
}

}  // namespace

bool GameStateJson::IsPanelName(const std::string& name) {
    // Only the end of the name counts, and case matters: ShopPanel and plain Panel match,
    // PanelShop does not.
    for (std::string_view suffix : {"Panel", "Screen", "Dialogue", "Dialog"}) {
        // The length test comes first because the unsigned subtraction would wrap for a name
        // shorter than the suffix.
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}

Json GameStateJson::Capture(AppSession& session) {
    Json s = CaptureGame(session.world());
    Json sounds = Json::array();
    for (const auto& played : session.TakePlayedSounds())
        sounds.push_back({{"clip", played.clip}, {"source", played.source}});
    s["sounds"] = std::move(sounds);
    Json haptics = Json::array();
    for (platform::HapticPreset preset : session.TakeHaptics())
        haptics.push_back(platform::HapticPresetName(preset));
    s["haptics"] = std::move(haptics);
    s["links"] = session.TakeOpenedLinks();
    // Taken last, so that it covers the sounds, haptics and links as well.
    s["hash"] = Hash(s);
    return s;
}

// Leaves out the session's sounds, haptics and links, so it is not comparable with the hash that
// Capture stores.
std::string GameStateJson::GameHash(engine::World& world) {
    return Hash(CaptureGame(world));
}

Json GameStateJson::CaptureGame(engine::World& world) {
    Json s;
    s["scene"] = world.activeScene().name();
    s["frame"] = world.frameCount();
    s["time"] = world.time();
    s["realTime"] = world.realTime();
    game::GameManager* gm = game::GameManager::Instance.get();
    s["gameState"] =
        gm ? Json(gm->currentState == game::GameState::GameResume ? "GameResume" : "GamePause")
           : Json(nullptr);
    s["level"] = RunController();
    s["car"] = PlayerCar();

    Json panels = Json::array();
    world.ForEachRoot([&](engine::GameObject& root) { CollectPanels(root, panels); });
    s["panels"] = std::move(panels);

    Json labels = Json::object();
    Json controls = Json::object();
    for (const auto& w : world.GetSystem<engine::UISystem>().ActiveWidgets()) {
        // When widgets share a path, labels keeps the first text, while controls is overwritten by
        // the last interactable one.
        if (w.text && !labels.contains(w.path)) labels[w.path] = *w.text;
        if (w.interactable) {
            Json c = {{"interactable", *w.interactable}};
            if (w.value) c["value"] = *w.value;
            controls[w.path] = std::move(c);
        }
    }
    s["labels"] = std::move(labels);
    s["controls"] = std::move(controls);
    s["prefs"] = StoredValues();
    s["traffic"] = Traffic();
    s["passenger"] = PassengerState();
    s["ads"] = Ads();
    return s;
}

std::string GameStateJson::Text(const Json& value) {
    // Gives one compact line and replaces invalid UTF-8 instead of throwing. Object keys come out
    // sorted, so the order in which fields were set does not affect the hash.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string GameStateJson::Hash(const Json& state) {
    // The caller's state stays whole, and a captured state that already holds its hash gives the
    // same value again.
    Json copy = state;
    // The hash and the driver's answer around the state are not part of it.
    for (const char* key : {"hash", "line", "command", "ok"})
        copy.erase(key);
    return HexDigits(Fnv1a(Text(copy)));
}

uint64_t GameStateJson::Fnv1a(std::string_view bytes, uint64_t h) {
    for (const char c : bytes) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed and
        // disturb the upper bits. The multiplication is meant to wrap modulo 2 to the 64th.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string GameStateJson::HexDigits(uint64_t h) {
    // Sixteen digits and the terminating null; 255 gives 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace app
