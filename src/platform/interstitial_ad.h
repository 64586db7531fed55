#pragma once

#include <memory>
#include <string>

#include "platform/full_screen_ad.h"

namespace platform {

class InterstitialAd : public FullScreenAd {
  public:
    using LoadCallback = FullScreenAd::LoadCallback<InterstitialAd>;

    // Completes on the main thread after the network's latency with an ad or a load error.
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    // Shows the ad; a second show, or a show while another ad is up, fails to open.
    void Show();

  private:
    friend class FullScreenAd;
    using FullScreenAd::FullScreenAd;
};

}  // namespace platform
