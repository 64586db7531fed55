#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ad_network.h"
#include "platform/ad_sdk_types.h"

namespace platform {

// What the interstitial, rewarded and app-open ads share: the loaded ad's state, its events and
// its single show. Handed over by the formats' Load as a shared pointer; the network keeps the ad
// alive while it is on screen. Events are raised on the main thread and stop once destroyed.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdFormat format() const { return fill_.format; }
    const std::string& adUnitId() const { return fill_.adUnitId; }
    // True until the ad has been shown once or destroyed.
    bool CanShowAd() const { return !shown_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }
    // Releases the ad: it raises no more events and leaves the screen if it is up.
    void Destroy();
    const ResponseInfo& GetResponseInfo() const { return fill_.responseInfo; }

    std::function<void(AdValue)> onAdPaid;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void(AdError)> onAdFullScreenContentFailed;

  protected:
    explicit FullScreenAd(AdNetwork::Fill fill) : fill_(std::move(fill)) {}

    template <class Ad>
    using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)>;

    // Asks the network for an ad of `format`; the callback gets the ad or the load error.
    template <class Ad>
    static void LoadAs(AdFormat format, const std::string& adUnitId, LoadCallback<Ad> callback) {
        AdNetwork::Get().RequestAd(format, adUnitId,
                                   [callback = std::move(callback)](const AdNetwork::Fill* fill,
                                                                    const LoadAdError* error) {
                                       if (!callback) return;
                                       if (fill) {
                                           callback(std::shared_ptr<Ad>(new Ad(*fill)),
                                                    std::nullopt);
                                       } else {
                                           callback(nullptr, *error);
                                       }
                                   });
    }

    void ShowWith(std::function<void(Reward)> onReward);
    const AdNetwork::Fill& fill() const { return fill_; }

  private:
    friend class AdNetwork;

    AdNetwork::Fill fill_;
    bool shown_ = false;
    bool destroyed_ = false;
};

// A full-screen ad with a plain show and no reward: the interstitial and app-open formats.
template <AdFormat Format>
class PlainFullScreenAd : public FullScreenAd {
  public:
    using LoadCallback = FullScreenAd::LoadCallback<PlainFullScreenAd>;

    // Completes on the main thread after the network's latency with an ad or a load error.
    static void Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
        LoadAs<PlainFullScreenAd>(Format, adUnitId, std::move(callback));
    }
    // Shows the ad; a second show, or a show while another ad is up, fails to open.
    void Show() { ShowWith(nullptr); }

  private:
    friend class FullScreenAd;
    using FullScreenAd::FullScreenAd;
};

}  // namespace platform
