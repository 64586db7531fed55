/*
 * Passes the form request to the ad network's consent object, which decides whether a form
 * appears.
 */
#include "platform/consent_form.h"

#include <utility>

#include "platform/ad_network.h"

namespace platform {

void ConsentForm::LoadAndShowConsentFormIfRequired(
    std::function<void(std::optional<FormError>)> onComplete) {
    AdNetwork::Get().consent().LoadAndShowIfRequired(std::move(onComplete));
}

}  // namespace platform
