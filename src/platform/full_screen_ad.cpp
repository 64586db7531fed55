/*
 * Hands showing and withdrawing a full-screen ad to the network; destroying it twice has no
 * further effect.
 */
#include "platform/full_screen_ad.h"

namespace platform {

void FullScreenAd::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    AdNetwork::Get().Withdraw(this);
}

void FullScreenAd::ShowWith(std::function<void(Reward)> onReward) {
    AdNetwork::Get().Present(shared_from_this(), std::move(onReward));
}

}  // namespace platform
