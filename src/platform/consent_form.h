#pragma once

#include <functional>
#include <optional>

#include "platform/ad_sdk_types.h"

namespace platform {

class ConsentForm {
  public:
    // When the last update found consent required, loads the form and shows it until the user
    // answers (AdNetwork::consent().Answer, or its automatic answer); completes on the main thread
    // with no error once answered or when no form is needed, or with the form's error.
    static void LoadAndShowConsentFormIfRequired(
        std::function<void(std::optional<FormError>)> onComplete);
};

}  // namespace platform
