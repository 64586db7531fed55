#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ad_network.h"
#include "platform/ad_sdk_types.h"

namespace platform {

// A banner slot on the screen. Created at a named position or an explicit x, y (top-left
// origin, pixels); hidden views stay hidden when a load completes, others become visible once
// loaded. The network lists live views for the renderer (AdNetwork::bannerViews). Events are
// raised on the main thread and stop once the view is destroyed.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size,
                                              AdPosition position);
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, int x, int y);
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    // Requests an ad; a newer load supersedes one still under way.
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // Takes the view off the screen for good; it raises no more events.
    void Destroy();

    int id() const { return id_; }
    const std::string& adUnitId() const { return adUnitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    AdRect bounds() const;  // where the view sits on the current screen
    bool loaded() const { return loaded_; }
    bool visible() const { return loaded_ && !hidden_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }
    // Of the last completed load; empty before any.
    const ResponseInfo& GetResponseInfo() const { return responseInfo_; }

    std::function<void()> onBannerAdLoaded;
    std::function<void(LoadAdError)> onBannerAdLoadFailed;
    std::function<void(AdValue)> onAdPaid;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;

  private:
    BannerView(std::string adUnitId, AdSize size, AdPosition position, int x, int y);
    static std::shared_ptr<BannerView> Register(std::shared_ptr<BannerView> view);
    void OnLoadCompleted(const AdNetwork::Fill* fill, const LoadAdError* error);
    // A loaded ad records its impression (and is paid for) the first time it is on screen.
    void RecordImpressionIfVisible();

    int id_ = 0;
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    int x_;
    int y_;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    bool impressionPending_ = false;
    AdValue value_;
    ResponseInfo responseInfo_;
    uint64_t loadGeneration_ = 0;
};

}  // namespace platform
