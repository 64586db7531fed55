#include "app/app_session.h"

#include <cmath>

#include "app/app_options.h"
#include "engine/app.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "game/crosspromo/cross_promotion_manager.h"
#include "game/gameplay/global_values.h"
#include "game/services/analytics_manager.h"
#include "game/services/remote_config_manager.h"
#include "platform/ad_network.h"
#include "platform/analytics_client.h"
#include "platform/haptics.h"
#include "platform/headless_haptics_backend.h"
#include "platform/package_query.h"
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

AppSession::AppSession(Settings settings) : settings_(std::move(settings)) {
    // A fresh process: whatever an earlier session of this process left goes.
    engine::Prefs::Close();
    engine::App& app = engine::App::Get();
    app.Reset();
    if (!settings_.dataDir.empty()) app.setDataFolder(settings_.dataDir);
    if (!settings_.assetsDir.empty()) app.setAssetsFolder(settings_.assetsDir);
    engine::Resources::ClearCache();
    platform::Haptics::SetBackend(nullptr);
    app.TakeOpenedLinks();
}

AppSession::~AppSession() {
    Close();
}

bool AppSession::Open() {
    if (world_) return true;
    ++launches_;
    engine::Random::Default().Seed(settings_.seed);
    platform::AdNetwork& network = platform::AdNetwork::Get();
    network.Reset();
    network.SetSeed(settings_.seed);
    network.consent().SetRegion(settings_.consentRegionEea
                                    ? platform::ConsentSimulator::Region::Eea
                                    : platform::ConsentSimulator::Region::Other);
    platform::RemoteConfigClient::DefaultInstance().SetSource(settings_.remoteConfigSource);
    game::CrossPromotionManager::SetLaunchSettings(settings_.crossPromotionUrl,
                                                   settings_.crossPromotionAccount);
    engine::Prefs::Open(engine::App::Get().dataFolder());

    world_ = std::make_unique<engine::World>();
    if (!world_->LoadBuildList() || world_->buildList().empty() ||
        !world_->LoadSceneNow(world_->buildList().front())) {
        engine::Log::Error("The app cannot start: no first scene in " +
                           engine::App::Get().assetsFolder().string());
        Close();
        return false;
    }
    return true;
}

void AppSession::Close() {
    if (!world_) return;
    KeepPlayedSounds();
    world_->Quit();
    world_.reset();
    engine::Prefs::Close();
    // The process-wide state of the services, as a new process would find it.
    platform::AnalyticsClient::ResetDefaultInstance();
    platform::RemoteConfigClient::ResetDefaultInstance();
    platform::PackageQuery::ResetDefaultInstance();
    platform::AdNetwork::Get().Reset();
    game::AnalyticsManager::ResetStatics();
    game::RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Clear();
    game::RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent.Clear();
    game::GlobalValues::levelInstantiated = false;
    engine::MainThread::Clear();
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
    return n < 1 ? 1 : n;
}

void AppSession::KeepPlayedSounds() {
    if (!world_) return;
    if (auto* recorder = world_->GetSystem<engine::AudioSystem>().headless()) {
        for (auto& s : recorder->TakePlayed())
            sounds_.Add(std::move(s));
    }
}

std::vector<engine::PlayedSound> AppSession::TakePlayedSounds() {
    KeepPlayedSounds();
    return sounds_.TakeNew();
}

std::vector<platform::HapticPreset> AppSession::TakeHaptics() {
    if (auto* recorder =
            dynamic_cast<platform::HeadlessHapticsBackend*>(&platform::Haptics::Backend())) {
        return recorder->TakePlayed();
    }
    return {};
}

std::vector<std::string> AppSession::TakeOpenedLinks() {
    return engine::App::Get().TakeOpenedLinks();
}

}  // namespace app
