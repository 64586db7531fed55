#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/hooks.h"

namespace game {

// One of the three optional ad callbacks (on complete, on skipped, on failed). A provider calls at
// most one of them when the ad ends, on the main thread, with a short text saying what happened.
using AdCallback = std::function<void(const std::string&)>;

// Calls an ad callback, when there is one, as a provider does when its ad ends: whatever the
// callback throws is logged and goes no further, so the provider's own state stays sound.
inline void NotifyAdCallback(const AdCallback& callback, const std::string& text) {
    if (callback) engine::Guarded("ad callback", [&] { callback(text); });
}

// An ad provider: a component on the ad manager's object that serves some ad formats. It is a
// component so that the manager and callbacks can hold it through engine::Ref and find it gone.
class IAdsProvider : public engine::Component {
  public:
    // Starts the provider's own set-up; it may complete later on its own.
    virtual void Initialize() = 0;

    // Shows the banner, or starts loading one; true when a banner was shown now.
    virtual bool ShowBannerAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) = 0;
    // Each shows the ready ad and returns true, or returns false when none is ready.
    virtual bool ShowInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                                    AdCallback onFailed) = 0;
    virtual bool ShowStaticInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                                          AdCallback onFailed) = 0;
    virtual bool ShowRewardedAd(AdCallback onComplete, AdCallback onSkipped,
                                AdCallback onFailed) = 0;

    virtual void LoadBannerAD() = 0;
    virtual void LoadInterstitialAD() = 0;
    virtual void LoadRewardedAD() = 0;
    virtual void LoadAppOpenAD() = 0;

    // True when the provider serves the format now and an ad is ready to show.
    virtual bool CheckRewardIsAvailable() = 0;
    virtual bool CheckInterstitialIsAvailable() = 0;
    virtual bool CheckStaticInterstitialIsAvailable() = 0;
    // True when the provider's banner is loaded.
    virtual bool CheckBannerIsAvailable() = 0;

    // Hides the banner and keeps it.
    virtual void HideBanner() = 0;
    // Shows a hidden banner again without loading.
    virtual void ShowHideBanner() = 0;
    // Destroys the banner; a later show loads a new one.
    virtual void DestroyBanner() = 0;
};

}  // namespace game
