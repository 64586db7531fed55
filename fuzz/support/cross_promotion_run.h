#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/main_thread.h"
#include "engine/net/http.h"
#include "engine/net/http_backend.h"
#include "engine/net/picture.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "game/ads/ads_manager.h"
#include "game/crosspromo/cross_promotion_manager.h"
#include "platform/package_query.h"

namespace fuzz {

// The maker's server, answering at once from memory: the data file (or 404 without one) and the
// same small picture at every other address. Nothing leaves the process.
class MakerServer : public engine::HttpBackend {
  public:
    static constexpr const char* kDataUrl = "http://maker.invalid/data.json";

    explicit MakerServer(std::optional<std::string> dataFile) : dataFile_(std::move(dataFile)) {
        picture_ = engine::Picture(2, 3, std::vector<uint8_t>(2 * 3 * 4, 200)).EncodePng();
    }

    void Start(uint64_t, engine::HttpRequest request, Completion done) override {
        engine::HttpResponse response;
        if (request.url != kDataUrl) {
            response.status = 200;
            response.body = picture_;
        } else if (dataFile_) {
            response.status = 200;
            response.body = *dataFile_;
        } else {
            response.status = 404;
            response.error = "HTTP 404";
        }
        if (response.body.size() > request.maxBodyBytes) {
            response.body.clear();
            response.error = "body past its limit";
        }
        done(std::move(response));
    }
    void Cancel(uint64_t) override {}

  private:
    std::optional<std::string> dataFile_;
    std::string picture_;
};

// The cross-promotion account folder the runs use, and the app they run in.
inline constexpr const char* kCrossPromotionAccount = "FuzzStudio";
inline constexpr const char* kAppId = "com.maker.curbside";

// A cross-promotion manager as the splash scene holds it, against `server`, for the frames that
// load its data and pictures; then its interstitial and banner are shown once. The device must be
// fresh (FuzzDevice::Reset): what the run leaves goes with that device's runtime.
inline void RunCrossPromotion(std::optional<std::string> dataFile) {
    engine::App::Get().setApplicationIdentifier(kAppId);
    engine::Http::SetBackend(std::make_unique<MakerServer>(std::move(dataFile)));
    platform::PackageQuery::DefaultInstance().AddInstalled("com.maker.installed");
    {
        engine::World world;
        engine::GameObject* host = engine::GameObject::Create("CrossPromotionManager");
        auto* manager = host->AddComponent<game::CrossPromotionManager>();
        engine::GameObject* panel = engine::GameObject::Create("Panel", &host->transform());
        engine::GameObject* image = engine::GameObject::Create("Image", &panel->transform());
        manager->interstitialPanel = panel;
        manager->interstitialADImage = image->AddComponent<engine::Image>();
        panel->SetActive(false);
        manager->_plistLink = MakerServer::kDataUrl;
        manager->_accountName = kCrossPromotionAccount;
        constexpr double kFrame = 1.0 / 60.0;
        for (int frame = 0; frame < 12; ++frame)
            world.Tick(kFrame);
        manager->ShowCrossPromotionInterstitialAD();
        manager->ShowCrossPromotionBannerAD();
        world.Tick(kFrame);
        manager->OnCrossPromotionInterstitialADClosed();
        world.Tick(kFrame);
    }
}

}  // namespace fuzz
