#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/run_static.h"
#include "game/ads/i_ads_provider.h"
#include "game/crosspromo/cross_promotion_data.h"

namespace engine {
class GameObject;
class Image;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// A loaded cross-promotion picture. It is decoded once to check it and shown through its cache
// file, so the pixels need not stay in memory.
struct CrossPromotionSprite {
    std::string file;
    int width = 0;
    int height = 0;
};

// Shows the maker's own creatives for its other apps: a full-screen interstitial and a banner,
// each leading to the promoted app's store page when tapped. The list of apps and their pictures
// come from a data file on the maker's server and are cached in the data folder; apps already
// installed, and this app itself, are skipped. It starts loading at start-up when both the data
// address and the account folder are set, and serves the ad manager through a
// CrossPromotionAdsProvider that it adds to the ad manager's object once the ad manager has added
// its own providers (so cross promotion comes after the ad network in every walk).
class CrossPromotionManager : public engine::Component {
  public:
    enum class Format { Interstitial, Banner };

    static constexpr int MaxDataFetches = 10;
    static constexpr double DataRetrySeconds = 2.0;
    // A failed picture download is retried after a delay that doubles from the first to the last.
    static constexpr double FirstImageRetrySeconds = 2.0;
    static constexpr double LastImageRetrySeconds = 60.0;
    static constexpr size_t MaxDataFileBytes = 1u << 20;
    static constexpr const char* CachedFolder = "CrossPromotionData";
    static constexpr const char* StoreLinkPrefix = "market://details?id=";
    static constexpr const char* CallbackText = "Cross-promotion Interstitial";
    // The banner widget's height in units of its 1080 x 1920 canvas (a 320 x 50 banner across).
    static constexpr float BannerHeight = 168.75f;
    // A picture walk waits for the next frame after this many entries or this much time in one
    // frame, whichever comes first: a skipped entry costs little, a decoded picture much. The
    // clock is not read before the first few entries, so a short list is always ready in the
    // frame it starts in, however busy the device.
    static constexpr int WalkEntriesPerFrame = 1024;
    static constexpr double WalkSecondsPerFrame = 0.002;
    static constexpr int WalkEntriesAtOnce = 16;

    inline static engine::Ref<CrossPromotionManager> Instance;

    // Design-time.
    engine::Ref<engine::GameObject> interstitialPanel;
    engine::Ref<engine::Image> interstitialADImage;
    std::string _plistLink;
    std::string _accountName;
    // Longest wait for one download; a server that never answers counts as a failed one.
    double requestTimeoutSeconds = 30.0;

    std::string _crossPromotionCommonLinkPath;
    std::shared_ptr<CrossPromotionData> crossPromotionData;
    std::vector<CrossPromotionSprite> interstitialSprites, bannerSprites;
    std::vector<std::string> interstitialStoreID, bannerStoreID;

    // Given on the command line: non-empty values replace the scene's data address and account
    // folder of every manager created afterwards.
    static void SetLaunchSettings(std::string plistLink, std::string accountName);

    static void Describe(engine::TypeBuilder<CrossPromotionManager>& t);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Initialize() {}
    bool ShowCrossPromotionInterstitialAD(AdCallback onComplete, AdCallback onSkipped,
                                          AdCallback onFailed);
    // Design-time wiring and the script driver: the same without callbacks.
    bool ShowCrossPromotionInterstitialAD();
    void OnCrossPromotionInterstitialADClicked();
    void OnCrossPromotionInterstitialADClosed();
    bool IsCrossPromotionInterstitialIsLoaded() { return _isCrossPromotionInterstitialReady; }
    bool ShowCrossPromotionBannerAD();
    void OnCrossPromotionBannerClicked();
    bool IsCrossPromotionBannerIsLoaded() { return _isCrossPromotionBannerReady; }
    void HideCrossPromotionBanner();

    // The pipeline.
    void LoadDataFileFromLocal();
    engine::Routine LoadDataFileFromServer();
    void TryLoadDataFromServer();
    static std::shared_ptr<CrossPromotionData> JsonConverter(const std::string& text);
    void LoadCrossPromotionInterstitialADFromServer();
    void LoadCrossPromotionBannerADFromServer();
    void LoadingCrossPromotionInterstitialADImageFromLocal();
    void LoadingCrossPromotionBannerADImageFromLocal();
    void RefreshCrossPromotionBannerAD();
    static bool IsAppInstalled(const std::string& bundleID);

    // P/CrossPromotionData/A and the cached picture of entry `index` in it.
    std::filesystem::path CacheFolder() const;
    std::filesystem::path ImagePath(Format format, int32_t index) const;

    // What tests and the script driver read.
    int32_t interstitialADCounter() const { return _interstitialADCounter; }
    int32_t bannerADCounter() const { return _bannerADCounter; }
    int32_t currentInterstitialADIndex() const { return _currentInterstitialADIndex; }
    int32_t currentBannerADIndex() const { return _currentBannerADIndex; }
    bool isCrossPromotionBannerAlreadyShowing() const {
        return _isCrossPromotionBannerAlreadyShowing;
    }
    int32_t loadingTries() const { return _loadingTries; }
    engine::Image* bannerADImage() const { return _bannerADImage.get(); }

  private:
    // The fields of one format's walk.
    struct Walk {
        Format format;
        int32_t& counter;
        bool& ready;
        std::vector<CrossPromotionSprite>& sprites;
        std::vector<std::string>& storeIds;
        engine::RoutineHandle& routine;
    };
    Walk WalkOf(Format format);
    // Installed apps and this app itself are not promoted.
    static bool Skipped(const CrossPromotionEntry& entry);

    // One list's walk, reading the cached pictures or downloading them; a walk from the cache
    // that misses a picture goes on from the server.
    engine::Routine ImageWalk(Format format, bool fromServer);
    void StartImageWalk(Format format, bool fromServer);
    // A walk that reached the end of its list.
    void Finish(const Walk& walk, bool fromServer);
    void ApplyBannerArrivalRule();

    void CreateBannerWidget();
    // Follows the ad manager's banner edge.
    void PlaceBannerWidget();
    // The interstitial mutes the world's sound while it is up, sources started meanwhile too.
    void MuteAudio(bool muted);
    // The provider on the ad manager's object, left out of the ad manager's banner check.
    bool OtherBannerAvailable() const;
    void ShowAdsManagerBanner();
    void EndInterstitial();
    engine::Routine RegisterWithAdsManager();

    AdCallback _onCompleteInterstitialAdCallBack, _onFailedInterstitialAdCallBack,
        _onSkippedInterstitialAdCallBack;
    engine::Ref<engine::Image> _bannerADImage;
    int32_t _interstitialADCounter = 0, _bannerADCounter = 0;
    int32_t _currentInterstitialADIndex = 0, _currentBannerADIndex = 0;
    bool _isCrossPromotionInterstitialReady = false, _isCrossPromotionBannerReady = false;
    bool _isCrossPromotionBannerAlreadyShowing = false;
    bool _audioMuted = false;
    int32_t _loadingTries = 0;
    engine::RoutineHandle _dataRoutine, _interstitialRoutine, _bannerRoutine;

    inline static engine::RunStatic<std::string> launchPlistLink_, launchAccountName_;
};

}  // namespace game
