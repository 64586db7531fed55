#pragma once

#include <functional>
#include <optional>

#include "platform/ad_sdk_types.h"

namespace platform {

// The consent SDK's view of the user's consent (backed by AdNetwork::consent()).
class ConsentInformation {
  public:
    // Completes on the main thread with no error, or with the update's error (injected, or no
    // network); on success the status says whether the form is required.
    static void Update(const ConsentRequestParameters& parameters,
                       std::function<void(std::optional<FormError>)> onComplete);
    static ConsentStatus GetConsentStatus();
    static bool CanRequestAds();
    static bool IsConsentFormAvailable();
    // Forgets the user's choice (the next update asks again where consent is required).
    static void Reset();
};

}  // namespace platform
