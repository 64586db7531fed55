/*
 * Simulates an ad service: it decides whether a requested ad fills, what it pays and when the
 * answer arrives, and runs the life of the one full-screen ad that can be showing. Outcomes come
 * from a seeded random source and a rules file, and delayed answers go through After, which ties
 * them to the current generation so that Reset cancels them. Present fills showing_; Close,
 * FailShow, Withdraw and Reset empty it, and the reward timer checks it before paying out. Banners
 * are tracked separately through weak pointers, so this class does not keep them alive.
 */
#include "platform/ad_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/banner_view.h"
#include "platform/full_screen_ad.h"

namespace platform {
namespace {

constexpr double kInitializationLatencyMin = 0.2;
constexpr double kInitializationLatencyMax = 0.6;
const Reward kReward{"coins", 10.0};

// What one impression of each format pays, in micros of a US dollar.
struct ValueRange {
    // Both ends are inclusive. A micro is a millionth, so 2000 means 0.002 dollars for one
    // impression.
    int64_t min;
    int64_t max;
};

ValueRange PaidRange(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return {50, 400};
        case AdFormat::Interstitial:
            return {2000, 8000};
        case AdFormat::Rewarded:
            return {6000, 20000};
        case AdFormat::AppOpen:
            return {1500, 6000};
    }
    // Reached only by a value outside the enumerators; the draw in RequestAd then yields 0.
    return {0, 0};
}

int64_t Millis(double seconds) {
    // Rounds to the nearest millisecond instead of truncating: 0.3456 s gives 346.
    return static_cast<int64_t>(std::lround(seconds * 1000.0));
}

AdError ShowError(int code, std::string message) {
    AdError error;
    error.code = code;
    error.message = std::move(message);
    return error;
}

}  // namespace

AdNetwork& AdNetwork::Get() {
    return engine::Runtime::Current().Get<AdNetwork>();
}

AdNetwork::AdNetwork() {
    Reset();
}

void AdNetwork::Reset() {
    SetSeed(DefaultSeed);
    showPolicy_ = ShowPolicy::None;
    rewardSeconds_ = DefaultRewardSeconds;
    initializationFailure_ = false;
    rules_.Clear();
    // The rules file is read again on the next call to rules(), not here.
    rulesLoaded_ = false;
    consent_.Reset();
    initialized_ = false;
    appPauseOnBackground_ = false;
    raiseEventsOnMainThread_ = false;
    requestConfiguration_ = RequestConfiguration{};
    showing_.reset();
    banners_.clear();  // banner ids keep counting, so a view from before can never remove a new one
    nextResponseId_ = 1;
    // Tasks queued through After before this point carry the old number and will do nothing, so a
    // request pending across a Reset never calls its callback.
    ++generation_;
}

// A source of its own, so ad outcomes neither disturb nor depend on the game's random draws.
void AdNetwork::SetSeed(uint64_t seed) {
    random_ = engine::Random(seed);
}

double AdNetwork::Uniform() {
    // Shifting 64 bits right by 11 leaves 53, as many as a double holds exactly. The result is at
    // least 0 and always below 1, so a fill rate of 1 always passes the draw and a rate of 0 never
    // does.
    return static_cast<double>(random_.NextUInt64() >> 11) * 0x1.0p-53;  // the top 53 bits
}

void AdNetwork::After(double delaySeconds, std::function<void()> task) {
    engine::MainThread::PostAfter(delaySeconds,
                                  [this, generation = generation_, task = std::move(task)] {
                                      // Compares the number captured when the task was queued with
                                      // the present one: a task queued in generation 3 is skipped
                                      // once Reset has made it 4.
                                      if (generation == generation_) task();
                                  });
}

AdNetworkRules& AdNetwork::rules() {
    if (!rulesLoaded_) ReloadRules();
    return rules_;
}

void AdNetwork::ReloadRules() {
    rules_.LoadFile(engine::App::Get().dataFolder() / AdNetworkRules::FileName);
    rulesLoaded_ = true;
}

void AdNetwork::RequestAd(AdFormat format, const std::string& adUnitId, FillCallback done) {
    // Test units always fill, but take their latency from the rules like any other unit.
    const FillRule& rule = rules().For(adUnitId);
    const std::optional<AdFormat> testFormat = TestAdUnits::FormatOf(adUnitId);
    // Latency, fill and value are drawn in this order for every request, even one that is bound to
    // fail. Each request thus uses three draws, and being offline or using a test unit does not
    // shift the outcomes of later requests.
    const double latency = rule.latencyMin + Uniform() * (rule.latencyMax - rule.latencyMin);
    const bool fillDrawn = Uniform() < rule.fillRate;
    const ValueRange range = PaidRange(format);
    // The + 1 makes the maximum reachable. For a banner the span is 351, so a draw of 0.5 gives 50
    // + 175 = 225, and a draw just under 1 gives 50 + 350 = 400.
    const int64_t value =
        range.min +
        static_cast<int64_t>(Uniform() * static_cast<double>(range.max - range.min + 1));

    char responseId[32];
    std::snprintf(responseId, sizeof responseId, "sim-%06llu",
                  static_cast<unsigned long long>(nextResponseId_++));
    ResponseInfo info{responseId, adUnitId, AdapterClassName, Millis(latency)};

    std::optional<LoadAdError> error;
    // Copies info into the error, so it has to run before info is moved into the fill below.
    auto fail = [&](int code, std::string message) {
        error.emplace();
        error->code = code;
        error->message = std::move(message);
        error->responseInfo = info;
    };
    // The first matching cause wins, and connectivity is judged at the time of the request, not
    // when the answer is delivered after the latency.
    if (!engine::App::Get().online()) {
        fail(kAdErrorNetwork, "Network error: no internet connection.");
    } else if (adUnitId.empty()) {
        fail(kAdErrorInvalidRequest, "Invalid request: the ad unit identifier is empty.");
    } else if (testFormat && *testFormat != format) {
        fail(kAdErrorInvalidRequest, std::string("Invalid request: the ad unit is not a ") +
                                         AdFormatName(format) + " unit.");
    } else if (!testFormat && !fillDrawn) {
        fail(rule.errorCode, rule.errorMessage);
    }
    Fill fill{format, adUnitId, std::move(info),
              AdValue{value, "USD", AdValue::Precision::Estimated},
              format == AdFormat::Rewarded ? kReward : Reward{}};
    // Exactly one of the two pointers is non-null. Both point into this task's own captures, so
    // the callback must copy whatever it wants to keep.
    After(latency, [done = std::move(done), fill = std::move(fill), error = std::move(error)] {
        if (error) {
            done(nullptr, &*error);
        } else {
            done(&fill, nullptr);
        }
    });
}

void AdNetwork::Initialize(std::function<void(std::optional<InitializationStatus>)> done) {
    const double latency = kInitializationLatencyMin +
                           Uniform() * (kInitializationLatencyMax - kInitializationLatencyMin);
    // Connectivity is read when the delay ends. Being offline still counts as initialised, only
    // with an adapter that is not ready; a forced failure leaves initialized_ as it was.
    After(latency, [this, latency, done = std::move(done)] {
        if (initializationFailure_) {
            if (done) done(std::nullopt);
            return;
        }
        AdapterStatus adapter;
        if (engine::App::Get().online()) {
            adapter.initializationState = AdapterStatus::State::Ready;
            adapter.description = "Ready.";
        } else {
            adapter.description = "Not ready: no internet connection.";
        }
        adapter.latencyMillis = Millis(latency);
        InitializationStatus status;
        status.adapterStatusMap[AdapterClassName] = adapter;
        initialized_ = true;
        if (done) done(status);
    });
}

void AdNetwork::Present(std::shared_ptr<FullScreenAd> ad, std::function<void(Reward)> onReward) {
    // A destroyed ad gets only a log line; the other refusals below are reported through its
    // failed event.
    if (ad->destroyed_) {
        engine::Log::Warning(std::string("Ad network: show requested on a destroyed ") +
                             AdFormatName(ad->format()) + " ad; ignored");
        return;
    }
    auto fail = [&](int code, std::string message) {
        PostAdEvent(ad, &FullScreenAd::onAdFullScreenContentFailed,
                    ShowError(code, std::move(message)));
    };
    if (ad->shown_) return fail(kAdErrorAlreadyShown, "The ad has already been shown.");
    if (showing_) {
        return fail(kAdErrorAnotherAdShowing, "Another full-screen ad is already showing.");
    }
    // Marked only once the slot is known to be free, so an ad refused because another was showing
    // can be presented again later. A show failed by the policy does use the ad up.
    ad->shown_ = true;
    if (showPolicy_ == ShowPolicy::FailShow)
        return fail(kAdErrorInternal, "The ad failed to show.");

    const bool rewarded = ad->format() == AdFormat::Rewarded;
    const uint64_t showId = nextShowId_++;
    showing_ = Showing{ad,
                       std::move(onReward),
                       engine::MainThread::Now(),
                       rewarded ? rewardSeconds_ : 0.0,
                       false,
                       showId};
    PostAdEvent(ad, &FullScreenAd::onAdFullScreenContentOpened);
    PostAdEvent(ad, &FullScreenAd::onAdImpressionRecorded);
    PostAdEvent(ad, &FullScreenAd::onAdPaid, ad->fill_.value);
    if (rewarded) {
        // The timer is set before the policy switch, because closing empties showing_. The showId
        // keeps a timer left over from a closed ad from rewarding the next one, and rewardEarned
        // prevents a second payout.
        After(showing_->rewardSeconds, [this, showId] {
            if (showing_ && showing_->showId == showId && !showing_->rewardEarned) EarnReward();
        });
    }
    switch (showPolicy_) {
        case ShowPolicy::CloseAtOnce:
            Close();
            break;
        case ShowPolicy::WatchToEnd:
            WatchToEnd();
            break;
        case ShowPolicy::None:
        case ShowPolicy::FailShow:
            break;
    }
}

// Requires showing_ to be set. Callback and reward are copied into the task, so it still works
// after Close has emptied showing_, but nothing is paid if the ad has been destroyed or released
// by the time it runs.
void AdNetwork::EarnReward() {
    showing_->rewardEarned = true;
    engine::MainThread::Post([weak = std::weak_ptr<FullScreenAd>(showing_->ad),
                              onReward = showing_->onReward, reward = showing_->ad->fill_.reward] {
        std::shared_ptr<FullScreenAd> ad = weak.lock();
        if (ad && !ad->destroyed() && onReward) onReward(reward);
    });
}

void AdNetwork::Withdraw(const FullScreenAd* ad) {
    // Empties the slot without raising an event, and leaves it alone when a different ad is
    // showing.
    if (showing_ && showing_->ad.get() == ad) showing_.reset();
}

std::optional<AdNetwork::ShownAd> AdNetwork::shownAd() const {
    if (!showing_) return std::nullopt;
    return ShownAd{showing_->ad->format(), showing_->ad->adUnitId(),
                   std::max(0.0, engine::MainThread::Now() - showing_->shownAt),
                   showing_->rewardSeconds, showing_->rewardEarned};
}

bool AdNetwork::Close() {
    if (!showing_) return false;
    // The ad is taken out first so that it outlives the reset. With the slot already empty when
    // the event is issued, a listener can present the next ad without being refused.
    std::shared_ptr<FullScreenAd> ad = std::move(showing_->ad);
    showing_.reset();
    PostAdEvent(ad, &FullScreenAd::onAdFullScreenContentClosed);
    return true;
}

bool AdNetwork::Click() {
    if (!showing_) return false;
    PostAdEvent(showing_->ad, &FullScreenAd::onAdClicked);
    return true;
}

bool AdNetwork::WatchToEnd() {
    if (!showing_) return false;
    // The reward is posted before Close issues the closed event; if the timer has already paid,
    // only the close remains.
    if (showing_->ad->format() == AdFormat::Rewarded && !showing_->rewardEarned) EarnReward();
    return Close();
}

bool AdNetwork::FailShow() {
    if (!showing_) return false;
    std::shared_ptr<FullScreenAd> ad = std::move(showing_->ad);
    showing_.reset();
    PostAdEvent(ad, &FullScreenAd::onAdFullScreenContentFailed,
                ShowError(kAdErrorInternal, "The ad failed to show."));
    return true;
}

int AdNetwork::AddBanner(std::weak_ptr<BannerView> view) {
    // Entries whose view has died are dropped here, which keeps the list from growing when views
    // go away without calling RemoveBanner.
    std::erase_if(banners_, [](const auto& entry) { return entry.second.expired(); });
    banners_.emplace_back(nextBannerId_, std::move(view));
    return nextBannerId_++;
}

void AdNetwork::RemoveBanner(int id) {
    std::erase_if(banners_, [id](const auto& entry) { return entry.first == id; });
}

std::vector<AdNetwork::BannerState> AdNetwork::bannerViews() const {
    std::vector<BannerState> states;
    for (const auto& [id, weak] : banners_) {
        std::shared_ptr<BannerView> view = weak.lock();
        // A view can be destroyed while something still holds it, so a successful lock alone is
        // not enough.
        if (!view || view->destroyed()) continue;
        states.push_back({id, view->adUnitId(), view->size(), view->position(), view->bounds(),
                          view->loaded(), view->visible()});
    }
    return states;
}

bool AdNetwork::ClickBanner(int id) {
    auto it = std::find_if(banners_.begin(), banners_.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it == banners_.end()) return false;
    std::shared_ptr<BannerView> view = it->second.lock();
    if (!view || !view->visible()) return false;
    // One click stands for the whole visit: the content opens and closes again straight after the
    // click event.
    PostAdEvent(view, &BannerView::onAdClicked);
    PostAdEvent(view, &BannerView::onAdFullScreenContentOpened);
    PostAdEvent(view, &BannerView::onAdFullScreenContentClosed);
    return true;
}

}  // namespace platform
