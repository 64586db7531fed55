#pragma once

#include <functional>
#include <optional>

#include "platform/ad_sdk_types.h"

namespace platform {

// SDK-wide set-up of the simulated ad network.
class MobileAds {
  public:
    // Completes on the main thread after a short latency with the adapters' status, or with none
    // when a failure is injected (AdNetwork::SetInitializationFailure). Offline, the adapter
    // reports itself not ready. Loads work before and without initialisation.
    static void Initialize(std::function<void(std::optional<InitializationStatus>)> onComplete);
    // Asks that the app be paused while a full-screen ad is up (the front-end reads
    // AdNetwork::appPauseOnBackground).
    static void SetiOSAppPauseOnBackground(bool pause);
    // The simulated network has no thread of its own: events reach the main thread whatever the
    // setting; it is kept for what a binding would do with it.
    static void SetRaiseAdEventsOnMainThread(bool onMainThread);
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    static RequestConfiguration GetRequestConfiguration();
};

}  // namespace platform
