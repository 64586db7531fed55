/*
 * Runs a banner slot from creation through loading, display and destruction. Both Create overloads
 * register the view with the ad network, which supplies its id. A completed load stores the ad's
 * value and marks an impression as pending; that impression is recorded at once if the view is
 * visible, otherwise by the next Show. Destruction is final: it blocks later loads, shows and
 * hides.
 */
#include "platform/banner_view.h"

#include <utility>

#include "engine/log.h"

namespace platform {

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position, int x, int y)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position), x_(x), y_(y) {}

// Registration is a separate step because the network takes a shared pointer, which doesn't exist
// until construction has finished.
std::shared_ptr<BannerView> BannerView::Register(std::shared_ptr<BannerView> view) {
    view->id_ = AdNetwork::Get().AddBanner(view);
    return view;
}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size,
                                               AdPosition position) {
    if (position == AdPosition::Custom) {
        engine::Log::Warning("Banner view: a custom position needs x and y; placing it at 0, 0");
    }
    return Register(
        std::shared_ptr<BannerView>(new BannerView(std::move(adUnitId), size, position, 0, 0)));
}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, int x, int y) {
    return Register(std::shared_ptr<BannerView>(
        new BannerView(std::move(adUnitId), size, AdPosition::Custom, x, y)));
}

// Computed afresh from the current screen on each call, so a changed screen size moves the
// anchored positions. On a screen 1080 wide, a 320-wide banner gets centreX (1080 - 320) / 2 = 380
// and right 1080 - 320 = 760. Custom coordinates are returned as given, without clamping.
AdRect BannerView::bounds() const {
    const AdRect screen = CurrentScreenRect();
    const int w = size_.width;
    const int h = size_.height;
    const int centreX = (screen.width - w) / 2;
    const int right = screen.width - w;
    const int bottom = screen.height - h;
    switch (position_) {
        case AdPosition::Top:
            return {centreX, 0, w, h};
        case AdPosition::Bottom:
            return {centreX, bottom, w, h};
        case AdPosition::TopLeft:
            return {0, 0, w, h};
        case AdPosition::TopRight:
            return {right, 0, w, h};
        case AdPosition::BottomLeft:
            return {0, bottom, w, h};
        case AdPosition::BottomRight:
            return {right, bottom, w, h};
        case AdPosition::Center:
            return {centreX, (screen.height - h) / 2, w, h};
        case AdPosition::Custom:
            return {x_, y_, w, h};
    }
    return {x_, y_, w, h};
}

void BannerView::LoadAd(const AdRequest&) {
    if (destroyed_) {
        engine::Log::Warning("Banner view: load requested on a destroyed view; ignored");
        return;
    }
    // Each load takes a new number. If load 1 completes after load 2 was requested, its captured 1
    // no longer equals 2 and the result is dropped.
    const uint64_t generation = ++loadGeneration_;
    AdNetwork::Get().RequestAd(
        AdFormat::Banner, adUnitId_,
        [weak = weak_from_this(), generation](const AdNetwork::Fill* fill,
                                              const LoadAdError* error) {
            // The weak pointer keeps a pending request from prolonging the view's life; a view
            // already released simply gets no result.
            std::shared_ptr<BannerView> self = weak.lock();
            if (self && !self->destroyed_ && self->loadGeneration_ == generation) {
                self->OnLoadCompleted(fill, error);
            }
        });
}

void BannerView::OnLoadCompleted(const AdNetwork::Fill* fill, const LoadAdError* error) {
    std::shared_ptr<BannerView> self = shared_from_this();
    // A failed load replaces only the response info, so an ad loaded earlier stays loaded and
    // keeps its value.
    if (!fill) {
        responseInfo_ = error->responseInfo;
        PostAdEvent(self, &BannerView::onBannerAdLoadFailed, LoadAdError(*error));
        return;
    }
    loaded_ = true;
    responseInfo_ = fill->responseInfo;
    value_ = fill->value;
    impressionPending_ = true;
    // Raised here (already on the main thread, before the next frame is drawn): a handler that
    // hides the view on load keeps it off the screen, so it is neither seen nor paid for.
    if (onBannerAdLoaded) onBannerAdLoaded();
    RecordImpressionIfVisible();
}

void BannerView::RecordImpressionIfVisible() {
    // The flag is cleared before posting, so hiding and showing again doesn't pay twice for one
    // load.
    if (!impressionPending_ || !visible()) return;
    impressionPending_ = false;
    std::shared_ptr<BannerView> self = shared_from_this();
    PostAdEvent(self, &BannerView::onAdImpressionRecorded);
    PostAdEvent(self, &BannerView::onAdPaid, value_);
}

void BannerView::Show() {
    if (destroyed_) return;
    hidden_ = false;
    RecordImpressionIfVisible();
}

void BannerView::Hide() {
    if (destroyed_) return;
    hidden_ = true;
}

void BannerView::Destroy() {
    if (destroyed_) return;
    // Set before removal, so visible() is already false and late load results are ignored.
    destroyed_ = true;
    AdNetwork::Get().RemoveBanner(id_);
}

}  // namespace platform
