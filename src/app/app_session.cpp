/*
 * Runs launches of the app one after another, each on a new engine runtime with a new world. Open
 * hands the settings to the services and then loads the first scene; Step ticks that world; Close
 * ends both and carries the device's settings over to the next runtime. What the recorders hold is
 * moved into the session's own records at each take and before a launch ends, because the
 * recorders do not outlast it.
 */
#include "app/app_session.h"

#include <cmath>

#include "app/app_options.h"
#include "engine/app.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "game/crosspromo/cross_promotion_manager.h"
#include "platform/ad_network.h"
#include "platform/haptics.h"
#include "platform/headless_haptics_backend.h"
#include "platform/remote_config_client.h"

namespace app {

AppSession::Settings AppSession::FromOptions(const AppOptions& options) {
    Settings s;
    s.dataDir = options.dataDir;
    s.assetsDir = options.assetsDir;
    s.frameTime = options.frameTime;
    s.seed = options.seed;
    s.remoteConfigSource = options.remoteConfigSource;
    s.consentRegionEea = options.consentRegionEea;
    s.crossPromotionUrl = options.crossPromotionUrl;
    s.crossPromotionAccount = options.crossPromotionAccount;
    return s;
}

// The runtime is made in the initializer list, before App::Get is called, so the folders are set
// on this session's own app. Empty paths leave its defaults alone.
AppSession::AppSession(Settings settings)
    : settings_(std::move(settings)), runtime_(std::make_unique<engine::Runtime>()) {
    engine::App& app = engine::App::Get();
    if (!settings_.dataDir.empty()) app.setDataFolder(settings_.dataDir);
    if (!settings_.assetsDir.empty()) app.setAssetsFolder(settings_.assetsDir);
}

AppSession::~AppSession() {
    // A closed session still owns the runtime Close prepared, so that one is dropped below.
    if (world_) EndLaunch();
    runtime_.reset();
}

bool AppSession::Open() {
    // Opening an open session changes nothing: it is neither counted nor seeded again.
    if (world_) return true;
    ++launches_;
    // The same seed is used at each launch. The services get their settings before the world
    // exists, so the first scene already finds them in place.
    runtime_->SeedRandom(settings_.seed);
    platform::AdNetwork& network = platform::AdNetwork::Get();
    network.SetSeed(settings_.seed);
    network.consent().SetRegion(settings_.consentRegionEea
                                    ? platform::ConsentSimulator::Region::Eea
                                    : platform::ConsentSimulator::Region::Other);
    platform::RemoteConfigClient::DefaultInstance().SetSource(settings_.remoteConfigSource);
    game::CrossPromotionManager::SetLaunchSettings(settings_.crossPromotionUrl,
                                                   settings_.crossPromotionAccount);
    engine::Prefs::Open(engine::App::Get().dataFolder());

    world_ = std::make_unique<engine::World>();
    // The order matters: front() may only be called once the list has loaded and is not empty.
    if (!world_->LoadBuildList() || world_->buildList().empty() ||
        !world_->LoadSceneNow(world_->buildList().front())) {
        engine::Log::Error("The app cannot start: no first scene in " +
                           engine::App::Get().assetsFolder().string());
        // Leaves the session closed with a fresh runtime, so Open can be tried again; the failed
        // launch stays counted in launches_.
        Close();
        return false;
    }
    return true;
}

void AppSession::Close() {
    if (!world_) return;
    engine::App::Device device = EndLaunch();
    // The next launch, as a new process on the same device would start it.
    runtime_ = std::make_unique<engine::Runtime>();
    engine::App::Get().setDevice(std::move(device));
}

// The steps depend on their order. The records are taken while the audio system still exists, the
// world quits and goes while its runtime is there, and the device is copied out before the runtime
// that holds it is dropped.
engine::App::Device AppSession::EndLaunch() {
    KeepRecords();
    world_->Quit();
    world_.reset();
    engine::App::Device device = engine::App::Get().device();
    runtime_.reset();
    return device;
}

bool AppSession::Restart() {
    Close();
    return Open();
}

void AppSession::Step(long frames) {
    for (long i = 0; i < frames; ++i)
        world_->Tick(settings_.frameTime);
}

long AppSession::FramesFor(double seconds) const {
    // A small tolerance so that 1.0 s at 1/60 is 60 frames, not 61.
    const long n = static_cast<long>(std::ceil(seconds / settings_.frameTime - 1e-6));
    // At 1/60, 0.02 s is 1.2 frames and gives 2; 0 s gives 0 and is raised to 1.
    return n < 1 ? 1 : n;
}

// Also works on a closed session, where only the sounds are skipped. Backends that do not record
// give a null pointer and are passed over.
void AppSession::KeepRecords() {
    if (world_) {
        if (auto* recorder = world_->GetSystem<engine::AudioSystem>().headless()) {
            for (auto& s : recorder->TakePlayed())
                sounds_.Add(std::move(s));
        }
    }
    if (auto* recorder =
            dynamic_cast<platform::HeadlessHapticsBackend*>(&platform::Haptics::Backend())) {
        for (platform::HapticPreset preset : recorder->TakePlayed())
            haptics_.Add(preset);
    }
    for (auto& link : engine::App::Get().TakeOpenedLinks())
        links_.Add(std::move(link));
}

std::vector<engine::PlayedSound> AppSession::TakePlayedSounds() {
    KeepRecords();
    return sounds_.TakeNew();
}

std::vector<platform::HapticPreset> AppSession::TakeHaptics() {
    KeepRecords();
    return haptics_.TakeNew();
}

std::vector<std::string> AppSession::TakeOpenedLinks() {
    KeepRecords();
    return links_.TakeNew();
}

}  // namespace app
