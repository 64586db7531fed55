#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/main_thread.h"
#include "engine/random.h"
#include "platform/ad_network_rules.h"
#include "platform/ad_sdk_types.h"
#include "platform/consent_simulator.h"

namespace engine {
class Runtime;
}

namespace platform {

class BannerView;
class FullScreenAd;

// The simulated ad network behind the SDK classes (MobileAds, InterstitialAd, RewardedAd,
// AppOpenAd, BannerView, ConsentInformation, ConsentForm). It fills loads by the rules file after
// a latency, keeps a shown full-screen ad on screen until an outside actor (the desktop player,
// the script driver or the automatic policy) acts, keeps the list of live banner views for the
// renderer, and owns the consent simulation. Randomness comes from one seeded source, so a run
// is repeatable. Main thread only; every SDK event and completion is posted to the main thread.
class AdNetwork {
  public:
    // What happens to a full-screen ad as soon as it is shown (serves the autoplay bot).
    enum class ShowPolicy { None, CloseAtOnce, WatchToEnd, FailShow };

    struct ShownAd {
        AdFormat format;
        std::string adUnitId;
        double secondsWatched;  // real time since the show
        double rewardSeconds;   // watching time that earns the reward; 0 without a reward
        bool rewardEarned;
    };

    struct BannerState {
        int id;
        std::string adUnitId;
        AdSize size;
        AdPosition position;
        AdRect bounds;  // on the current screen
        bool loaded;
        bool visible;
    };

    // What a filled load hands over.
    struct Fill {
        AdFormat format;
        std::string adUnitId;
        ResponseInfo responseInfo;
        AdValue value;  // paid for the ad's impression
        Reward reward;  // rewarded ads only
    };

    static constexpr const char* AdapterClassName = "platform.SimulatedAdNetwork";
    static constexpr double DefaultRewardSeconds = 5.0;
    static constexpr uint64_t DefaultSeed = 1;

    // The current runtime's network (a new runtime starts a new launch).
    static AdNetwork& Get();

    // Back to the defaults (a new launch): no ad on screen, no banner views, rules read again on
    // next use, the consent of this run forgotten (the choice stored on the device stays). Work
    // still queued from before is dropped when it comes due.
    void Reset();

    // Settings.
    void SetSeed(uint64_t seed);
    uint64_t seed() const { return random_.seed(); }
    void SetShowPolicy(ShowPolicy policy) { showPolicy_ = policy; }
    ShowPolicy showPolicy() const { return showPolicy_; }
    void SetRewardSeconds(double seconds) { rewardSeconds_ = seconds > 0.0 ? seconds : 0.0; }
    double rewardSeconds() const { return rewardSeconds_; }
    // While set, MobileAds::Initialize completes without a status object.
    void SetInitializationFailure(bool fail) { initializationFailure_ = fail; }
    bool initializationFailure() const { return initializationFailure_; }
    // The fill rules; read from <data folder>/ad_network_rules.json on first use.
    AdNetworkRules& rules();
    void ReloadRules();
    ConsentSimulator& consent() { return consent_; }

    // What MobileAds was told.
    bool initialized() const { return initialized_; }
    bool appPauseOnBackground() const { return appPauseOnBackground_; }
    bool raiseEventsOnMainThread() const { return raiseEventsOnMainThread_; }
    const RequestConfiguration& requestConfiguration() const { return requestConfiguration_; }

    // The full-screen ad on screen, if any, and what an outside actor can do with it. Each action
    // returns false when no ad is shown.
    std::optional<ShownAd> shownAd() const;
    bool Close();       // dismissed; a rewarded ad closed before its time earns nothing
    bool Click();       // clicked; the ad stays up
    bool WatchToEnd();  // a rewarded ad earns its reward at once; then the ad closes
    bool FailShow();    // the ad fails to show and goes away without a close

    // Live banner views in creation order.
    std::vector<BannerState> bannerViews() const;
    // Clicks a visible banner view: clicked, then its landing page opens and is closed again.
    bool ClickBanner(int id);

  private:
    friend class engine::Runtime;
    friend class BannerView;
    friend class FullScreenAd;
    friend class MobileAds;

    using FillCallback = std::function<void(const Fill*, const LoadAdError*)>;

    struct Showing {
        std::shared_ptr<FullScreenAd> ad;  // kept alive while on screen
        std::function<void(Reward)> onReward;
        double shownAt;
        double rewardSeconds;
        bool rewardEarned;
        uint64_t showId;
    };

    AdNetwork();

    double Uniform();  // in [0, 1)
    // Runs `task` after `delaySeconds` unless a Reset happened in between.
    void After(double delaySeconds, std::function<void()> task);

    void RequestAd(AdFormat format, const std::string& adUnitId, FillCallback done);
    void Initialize(std::function<void(std::optional<InitializationStatus>)> done);
    void Present(std::shared_ptr<FullScreenAd> ad, std::function<void(Reward)> onReward);
    void Withdraw(const FullScreenAd* ad);
    void EarnReward();
    int AddBanner(std::weak_ptr<BannerView> view);
    void RemoveBanner(int id);

    engine::Random random_{DefaultSeed};
    ShowPolicy showPolicy_ = ShowPolicy::None;
    double rewardSeconds_ = DefaultRewardSeconds;
    bool initializationFailure_ = false;
    AdNetworkRules rules_;
    bool rulesLoaded_ = false;
    ConsentSimulator consent_;

    bool initialized_ = false;
    bool appPauseOnBackground_ = false;
    bool raiseEventsOnMainThread_ = false;
    RequestConfiguration requestConfiguration_;

    std::optional<Showing> showing_;
    uint64_t nextShowId_ = 1;
    std::vector<std::pair<int, std::weak_ptr<BannerView>>> banners_;
    int nextBannerId_ = 1;
    uint64_t nextResponseId_ = 1;
    uint64_t generation_ = 0;
};

// Posts one event of an SDK object (a std::function member) to the main thread; it is dropped if
// the object is gone or destroyed by then, and skipped when no handler is attached.
template <class Owner, class Event, class... Args>
void PostAdEvent(const std::type_identity_t<std::shared_ptr<Owner>>& owner, Event Owner::*event,
                 Args... args) {
    engine::MainThread::Post([weak = std::weak_ptr<Owner>(owner), event, args...] {
        std::shared_ptr<Owner> self = weak.lock();
        if (self && !self->destroyed() && self.get()->*event) (self.get()->*event)(args...);
    });
}

}  // namespace platform
