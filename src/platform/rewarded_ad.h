#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/full_screen_ad.h"

namespace platform {

class RewardedAd : public FullScreenAd {
  public:
    using LoadCallback = FullScreenAd::LoadCallback<RewardedAd>;

    // Completes on the main thread after the network's latency with an ad or a load error.
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    // Shows the ad. `onUserEarnedReward` runs once, on the main thread, when the user has watched
    // long enough (AdNetwork::rewardSeconds) or watched to the end; closing earlier earns nothing.
    void Show(std::function<void(Reward)> onUserEarnedReward);
    const Reward& GetRewardItem() const { return fill().reward; }

  private:
    friend class FullScreenAd;
    using FullScreenAd::FullScreenAd;
};

}  // namespace platform
