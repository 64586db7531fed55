/*
 * Binds the shared full-screen ad loading and showing to the rewarded format, leaving the
 * request's contents unused.
 */
#include "platform/rewarded_ad.h"

namespace platform {

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
    LoadAs<RewardedAd>(AdFormat::Rewarded, adUnitId, std::move(callback));
}

void RewardedAd::Show(std::function<void(Reward)> onUserEarnedReward) {
    ShowWith(std::move(onUserEarnedReward));
}

}  // namespace platform
