/*
 * Static access to the consent state held by the ad network; nothing is stored here, so every
 * query reflects the latest update, answer or reset.
 */
#include "platform/consent_information.h"

#include <utility>

#include "platform/ad_network.h"

namespace platform {

void ConsentInformation::Update(const ConsentRequestParameters& parameters,
                                std::function<void(std::optional<FormError>)> onComplete) {
    AdNetwork::Get().consent().Update(parameters, std::move(onComplete));
}

ConsentStatus ConsentInformation::GetConsentStatus() {
    return AdNetwork::Get().consent().status();
}

bool ConsentInformation::CanRequestAds() {
    return AdNetwork::Get().consent().canRequestAds();
}

bool ConsentInformation::IsConsentFormAvailable() {
    return AdNetwork::Get().consent().formAvailable();
}

void ConsentInformation::Reset() {
    // Clears the user's choice only; the simulator's region and injected errors stay set.
    AdNetwork::Get().consent().ForgetConsent();
}

}  // namespace platform
