/*
 * Forwards SDK-wide initialisation and settings to the ad network, which holds all the state.
 */
#include "platform/mobile_ads.h"

#include <utility>

#include "platform/ad_network.h"

namespace platform {

void MobileAds::Initialize(std::function<void(std::optional<InitializationStatus>)> onComplete) {
    AdNetwork::Get().Initialize(std::move(onComplete));
}

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    AdNetwork::Get().appPauseOnBackground_ = pause;
}

void MobileAds::SetRaiseAdEventsOnMainThread(bool onMainThread) {
    AdNetwork::Get().raiseEventsOnMainThread_ = onMainThread;
}

// Replaces the whole configuration without merging; to change one field, start from the copy
// GetRequestConfiguration returns.
void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    AdNetwork::Get().requestConfiguration_ = configuration;
}

RequestConfiguration MobileAds::GetRequestConfiguration() {
    return AdNetwork::Get().requestConfiguration_;
}

}  // namespace platform
