/*
 * Checks loading and showing of interstitial, rewarded and app-open ads: who gets filled, which
 * error a failed load reports, which events a show raises and when a reward is due. StartLoad
 * begins a load and returns a result that its completion fills in later; LoadReady also waits for
 * it, and ShowRewarded goes on to show the ad with its events recorded. The tests then act as the
 * user through network(), which holds the ad that is up. Events arrive through the main-thread
 * queue, so a test runs a little time after an act before it compares the list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_network_fixture.h"
#include "platform/app_open_ad.h"
#include "platform/interstitial_ad.h"
#include "platform/rewarded_ad.h"

namespace platform::testing {
namespace {

// The outcome of one load, filled in by its completion.
template <class Ad>
struct LoadResult {
    // Kept apart from ad and error, so that a load still under way can be told from one that
    // ended.
    bool completed = false;
    double completedAt = 0.0;
    std::shared_ptr<Ad> ad;
    std::optional<LoadAdError> error;
};

template <class Ad>
std::shared_ptr<LoadResult<Ad>> StartLoad(const std::string& unitId) {
    // The callback shares the result, so it has a valid place to write to even if it runs after
    // the test has let go of its own pointer. Nothing is filled in until time moves on.
    auto result = std::make_shared<LoadResult<Ad>>();
    Ad::Load(unitId, AdRequest{},
             [result](std::shared_ptr<Ad> ad, std::optional<LoadAdError> error) {
                 result->completed = true;
                 result->completedAt = engine::MainThread::Now();
                 result->ad = std::move(ad);
                 result->error = std::move(error);
             });
    return result;
}

// Records the events of a full-screen ad by name, in order.
std::shared_ptr<std::vector<std::string>> Record(FullScreenAd& ad) {
    // Shared with the handlers below, so the list stays valid while either the ad or the test
    // holds on to it.
    auto events = std::make_shared<std::vector<std::string>>();
    ad.onAdFullScreenContentOpened = [events] { events->push_back("opened"); };
    ad.onAdImpressionRecorded = [events] { events->push_back("impression"); };
    ad.onAdPaid = [events](AdValue v) {
        EXPECT_GT(v.value, 0);
        EXPECT_EQ(v.currencyCode, "USD");
        events->push_back("paid");
    };
    ad.onAdClicked = [events] { events->push_back("clicked"); };
    ad.onAdFullScreenContentClosed = [events] { events->push_back("closed"); };
    ad.onAdFullScreenContentFailed = [events](AdError e) {
        // The code becomes part of the name, so a comparison of lists also checks the reason, as
        // in "failed 4" for an ad that was already shown.
        events->push_back("failed " + std::to_string(e.code));
    };
    return events;
}

using Events = std::vector<std::string>;

class FullScreenAdTest : public AdNetworkFixture {
  protected:
    template <class Ad>
    std::shared_ptr<Ad> LoadReady(const std::string& unitId) {
        auto result = StartLoad<Ad>(unitId);
        // Longer than the greatest default latency of 1.5 s. A failed load is reported by the
        // expectation below, but the null ad is still returned, because a fatal assertion cannot
        // be used in a function that returns a value.
        RunFor(2.0);
        EXPECT_TRUE(result->ad) << (result->error ? result->error->ToString() : "no completion");
        return result->ad;
    }

    template <class Ad>
    void ExpectTestUnitFillsAfterLatency(std::string_view unitId, AdFormat format) {
        // The checks stand on both sides of the default latency range: nothing may complete by
        // 0.45 s, and by 0.45 + 1.1 = 1.55 s the load must be done, as the longest latency is 1.5
        // s. A fatal failure leaves this helper but not the test that called it.
        auto result = StartLoad<Ad>(std::string(unitId));
        EXPECT_FALSE(result->completed) << "a load never completes inside the call";
        RunFor(0.45);
        EXPECT_FALSE(result->completed) << "the default latency is at least 0.5 s";
        RunFor(1.1);
        ASSERT_TRUE(result->completed);
        EXPECT_GE(result->completedAt, 0.5);
        ASSERT_TRUE(result->ad);
        EXPECT_FALSE(result->error);
        EXPECT_EQ(result->ad->format(), format);
        EXPECT_EQ(result->ad->adUnitId(), unitId);
        EXPECT_TRUE(result->ad->CanShowAd());
        EXPECT_NE(result->ad->GetResponseInfo().ToString().find(std::string(unitId)),
                  std::string::npos);
    }

    // A loaded rewarded ad, shown, with its events and rewards recorded.
    struct ShownRewarded {
        std::shared_ptr<RewardedAd> ad;
        std::shared_ptr<Events> events;
        // Shared with the reward handler, because this struct is returned by value while the
        // handler goes on counting.
        std::shared_ptr<int> rewards = std::make_shared<int>(0);
    };

    // Returns straight after Show without moving time, so no event has been delivered yet. The
    // caller decides how long the ad is watched and what ends it.
    ShownRewarded ShowRewarded() {
        ShownRewarded shown;
        shown.ad = LoadReady<RewardedAd>(std::string(TestAdUnits::Rewarded));
        shown.events = Record(*shown.ad);
        shown.ad->Show([rewards = shown.rewards, events = shown.events](Reward reward) {
            EXPECT_EQ(reward.type, "coins");
            EXPECT_EQ(reward.amount, 10.0);
            ++*rewards;
            // The reward goes into the same list as the events, which lets the tests check that it
            // comes after "paid" and before "closed".
            events->push_back("reward");
        });
        return shown;
    }
};

TEST_F(FullScreenAdTest, TestUnitsFillAfterTheLatencyEvenWhenTheRulesFillNothing) {
    WriteRules(R"({ "default": { "fillRate": 0.0 } })");
    // Five rounds of three formats make fifteen loads. With a fill rate of zero in force, each one
    // that fills shows that test units do not follow the rules file.
    for (int i = 0; i < 5; ++i) {
        ExpectTestUnitFillsAfterLatency<InterstitialAd>(TestAdUnits::Interstitial,
                                                        AdFormat::Interstitial);
        ExpectTestUnitFillsAfterLatency<RewardedAd>(TestAdUnits::Rewarded, AdFormat::Rewarded);
        ExpectTestUnitFillsAfterLatency<AppOpenAd>(TestAdUnits::AppOpen, AdFormat::AppOpen);
    }
}

TEST_F(FullScreenAdTest, RulesFileDecidesFillErrorAndLatencyPerUnit) {
    // A unit's entry overrides the default value by value. "empty-unit" changes the fill rate
    // alone and keeps the latency of 0.1 s, so it has failed by the first check at 0.2 s.
    // "custom-unit" brings its own 2 s and is still loading then, but done at 2.2 s. Without an
    // error of its own a unit reports code 3, "No fill."
    WriteRules(R"({
        "default": { "fillRate": 1.0, "latencyMin": 0.1, "latencyMax": 0.1 },
        "units": {
            "empty-unit": { "fillRate": 0.0 },
            "custom-unit": { "fillRate": 0, "errorCode": 9, "errorMessage": "Quota used up.",
                             "latencyMin": 2.0, "latencyMax": 2.0 }
        }
    })");
    auto filled = StartLoad<InterstitialAd>("any-unit");
    auto noFill = StartLoad<InterstitialAd>("empty-unit");
    auto custom = StartLoad<RewardedAd>("custom-unit");
    RunFor(0.2);
    EXPECT_TRUE(filled->ad);
    ASSERT_TRUE(noFill->error);
    EXPECT_FALSE(noFill->ad);
    EXPECT_EQ(noFill->error->code, kAdErrorNoFill);
    EXPECT_EQ(noFill->error->ToString(), "Code: 3, Message: No fill.");
    EXPECT_FALSE(custom->completed) << "the unit's own latency applies";
    RunFor(2.0);
    ASSERT_TRUE(custom->error);
    EXPECT_EQ(custom->error->ToString(), "Code: 9, Message: Quota used up.");
}

TEST_F(FullScreenAdTest, DefaultRulesFillAboutEightyPercentRepeatablyFromTheSeed) {
    // Gives the outcome of 400 loads as a list: the latency of each filled load and -1 for each
    // failed one. The seed is set before the first load, since fills and latencies follow from it.
    auto run = [&](uint64_t seed) {
        network().SetSeed(seed);
        std::vector<std::shared_ptr<LoadResult<InterstitialAd>>> loads;
        for (int i = 0; i < 400; ++i)
            loads.push_back(StartLoad<InterstitialAd>("unit-a"));
        // The loads all began at the same moment, so one wait past the longest latency completes
        // them together.
        RunFor(1.6);
        std::vector<int64_t> outcome;
        for (const auto& load : loads) {
            EXPECT_TRUE(load->completed);
            // A filled load carries its response info in the ad, a failed one in the error.
            const int64_t latency =
                (load->ad ? load->ad->GetResponseInfo() : load->error->responseInfo).latencyMillis;
            EXPECT_GE(latency, 500);
            EXPECT_LE(latency, 1500);
            // -1 cannot be mistaken for a latency, which is at least 500. Comparing two runs thus
            // covers which loads were filled and how long those took.
            outcome.push_back(load->ad ? load->ad->GetResponseInfo().latencyMillis : -1);
        }
        return outcome;
    };
    const std::vector<int64_t> first = run(42);
    const long fills = std::count_if(first.begin(), first.end(), [](int64_t v) { return v >= 0; });
    // A rate of 80% gives 320 fills on average, with a standard deviation of sqrt(400 * 0.8 * 0.2)
    // = 8. The limits lie 30 away on either side, nearly four deviations.
    EXPECT_GT(fills, 290);
    EXPECT_LT(fills, 350);
    EXPECT_EQ(run(42), first) << "the same seed repeats fills and latencies";
    EXPECT_NE(run(7), first);
}

TEST_F(FullScreenAdTest, LoadErrorsOfTheRequestItself) {
    struct Case {
        const char* name;
        bool online;
        std::string unitId;
        int code;
        const char* text;
    };
    // Test units are not exempt from these errors: without a network they fail like any other
    // unit, and a test unit of another format is refused although it exists.
    const std::vector<Case> cases = {
        {"offline test unit", false, std::string(TestAdUnits::Rewarded), kAdErrorNetwork,
         "Code: 2, Message: Network error: no internet connection."},
        {"offline other unit", false, "unit-a", kAdErrorNetwork,
         "Code: 2, Message: Network error: no internet connection."},
        {"empty unit", true, "", kAdErrorInvalidRequest,
         "Code: 1, Message: Invalid request: the ad unit identifier is empty."},
        {"test unit of another format", true, std::string(TestAdUnits::Interstitial),
         kAdErrorInvalidRequest,
         "Code: 1, Message: Invalid request: the ad unit is not a "
         "rewarded unit."},
    };
    for (const Case& c : cases) {
        // Set for each case, since the first two go offline and the later ones need the network
        // back.
        engine::App::Get().setInternetReachability(
            c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                     : engine::NetworkReachability::NotReachable);
        auto result = StartLoad<RewardedAd>(c.unitId);
        RunFor(1.6);
        ASSERT_TRUE(result->error) << c.name;
        EXPECT_FALSE(result->ad) << c.name;
        EXPECT_EQ(result->error->code, c.code) << c.name;
        EXPECT_EQ(result->error->ToString(), c.text) << c.name;
        // The error still names the unit that was asked for, so a failure can be traced to its
        // request.
        EXPECT_EQ(result->error->responseInfo.adUnitId, c.unitId) << c.name;
    }
}

TEST_F(FullScreenAdTest, ShowRaisesOpenedImpressionPaidThenClosedAndWorksOnce) {
    auto ad = LoadReady<InterstitialAd>(std::string(TestAdUnits::Interstitial));
    auto events = Record(*ad);
    ad->Show();
    // The ad counts as used at once, before any of its events has been delivered.
    EXPECT_FALSE(ad->CanShowAd());
    EXPECT_TRUE(events->empty()) << "events arrive through the main-thread queue";
    RunFor(0.1);
    EXPECT_EQ(*events, (Events{"opened", "impression", "paid"}));
    RunFor(30.0);
    ASSERT_TRUE(network().shownAd()) << "an interstitial stays up until someone acts";
    // A click leaves the ad up, so the Close after it still finds one. The second Close returns
    // false because nothing is on the screen any more.
    EXPECT_TRUE(network().Click());
    EXPECT_TRUE(network().Close());
    EXPECT_FALSE(network().Close());
    RunFor(0.1);
    EXPECT_EQ(*events, (Events{"opened", "impression", "paid", "clicked", "closed"}));

    events->clear();
    ad->Show();
    RunFor(0.1);
    EXPECT_EQ(*events, (Events{"failed 4"})) << "a shown ad cannot be shown again";
    EXPECT_FALSE(network().shownAd());
}

TEST_F(FullScreenAdTest, ShownAdReportsFormatUnitAndWatchingTime) {
    // Set before the ad is shown, so that the shorter watch applies to it.
    network().SetRewardSeconds(3.0);
    ShownRewarded shown = ShowRewarded();
    RunFor(1.0);
    // A snapshot: its values stay as they were at one second, which is why the check after the
    // next wait asks the network again.
    std::optional<AdNetwork::ShownAd> state = network().shownAd();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->format, AdFormat::Rewarded);
    EXPECT_EQ(state->adUnitId, TestAdUnits::Rewarded);
    EXPECT_NEAR(state->secondsWatched, 1.0, 0.05);
    EXPECT_EQ(state->rewardSeconds, 3.0);
    EXPECT_FALSE(state->rewardEarned);
    // Brings the watch to 3.1 s, past the 3 s set above but short of the five seconds needed by
    // default, so the reward can only be due to the setting.
    RunFor(2.1);
    EXPECT_TRUE(network().shownAd()->rewardEarned) << "the setting shortens the watch";
}

TEST_F(FullScreenAdTest, RewardedAdGrantsTheRewardOnlyForAFullWatchAndOnlyOnce) {
    struct Case {
        const char* name;
        double watchSeconds;
        // The act that ends the show, held as a pointer to a member function so that one loop can
        // run closing, failing and watching to the end.
        bool (AdNetwork::*act)();
        int rewards;
        Events events;
    };
    // The default watch takes five seconds: 4.5 s earns nothing and 5.1 s earns the reward.
    // WatchToEnd grants it even at 0 s, but adds no second one when five seconds have already
    // passed.
    const std::vector<Case> cases = {
        {"closed early", 4.5, &AdNetwork::Close, 0, {"opened", "impression", "paid", "closed"}},
        {"failed while up",
         1.0,
         &AdNetwork::FailShow,
         0,
         {"opened", "impression", "paid", "failed 0"}},
        {"watched five seconds, then closed",
         5.1,
         &AdNetwork::Close,
         1,
         {"opened", "impression", "paid", "reward", "closed"}},
        {"watched to the end at once",
         0.0,
         &AdNetwork::WatchToEnd,
         1,
         {"opened", "impression", "paid", "reward", "closed"}},
        {"watched five seconds, then to the end",
         5.1,
         &AdNetwork::WatchToEnd,
         1,
         {"opened", "impression", "paid", "reward", "closed"}},
    };
    for (const Case& c : cases) {
        ShownRewarded shown = ShowRewarded();
        RunFor(c.watchSeconds);
        ASSERT_TRUE(network().shownAd()) << c.name << ": the ad stays up until someone acts";
        EXPECT_TRUE((network().*c.act)()) << c.name;
        // Longer than a whole watch, so a reward that came late or twice would be counted before
        // the checks below.
        RunFor(10.0);
        EXPECT_FALSE(network().shownAd()) << c.name;
        EXPECT_EQ(*shown.rewards, c.rewards) << c.name;
        EXPECT_EQ(*shown.events, c.events) << c.name;
    }
}

TEST_F(FullScreenAdTest, ShowPolicyActsOnEveryShow) {
    struct Case {
        AdNetwork::ShowPolicy policy;
        int rewards;
        Events events;
        bool stillShown;
    };
    // FailShow as a policy stops the ad before it opens, so "failed 0" stands alone. In the test
    // above the failure comes while the ad is up, after "opened", "impression" and "paid".
    const std::vector<Case> cases = {
        {AdNetwork::ShowPolicy::None, 0, {"opened", "impression", "paid"}, true},
        {AdNetwork::ShowPolicy::CloseAtOnce, 0, {"opened", "impression", "paid", "closed"}, false},
        {AdNetwork::ShowPolicy::WatchToEnd,
         1,
         {"opened", "impression", "paid", "reward", "closed"},
         false},
        {AdNetwork::ShowPolicy::FailShow, 0, {"failed 0"}, false},
    };
    for (const Case& c : cases) {
        // The None case leaves its ad on the screen, and the next show would be refused. In the
        // first round there is nothing to close, so the result is not checked.
        network().Close();
        network().SetShowPolicy(c.policy);
        ShownRewarded shown = ShowRewarded();
        RunFor(0.1);
        EXPECT_EQ(network().shownAd().has_value(), c.stillShown);
        EXPECT_EQ(*shown.rewards, c.rewards);
        EXPECT_EQ(*shown.events, c.events);
    }
}

TEST_F(FullScreenAdTest, OnlyOneFullScreenAdIsUpAtATime) {
    auto first = LoadReady<InterstitialAd>(std::string(TestAdUnits::Interstitial));
    auto second = LoadReady<AppOpenAd>(std::string(TestAdUnits::AppOpen));
    auto secondEvents = Record(*second);
    first->Show();
    // Refused because the first ad is still up. That gives code 5, not the 4 of a used ad, and the
    // same object can be shown later, as the end of the test does.
    second->Show();
    RunFor(0.1);
    EXPECT_EQ(*secondEvents, (Events{"failed 5"}));
    EXPECT_TRUE(second->CanShowAd()) << "a refused show does not use the ad up";
    EXPECT_EQ(network().shownAd()->format, AdFormat::Interstitial);
    network().Close();
    second->Show();
    // Checked without moving time: the shown ad changes within Show itself, and only the events
    // are delivered later.
    EXPECT_EQ(network().shownAd()->format, AdFormat::AppOpen);
}

TEST_F(FullScreenAdTest, DestroyedAdRaisesNothingAndLeavesTheScreen) {
    ShownRewarded shown = ShowRewarded();
    // Destroyed straight after Show, while its first events still wait in the queue, so not even
    // "opened" may arrive.
    shown.ad->Destroy();
    EXPECT_FALSE(network().shownAd());
    EXPECT_FALSE(network().Close());
    // Longer than the five seconds of a full watch, so a reward still being counted down would
    // appear.
    RunFor(6.0);
    EXPECT_TRUE(shown.events->empty());
    EXPECT_EQ(*shown.rewards, 0);
    EXPECT_FALSE(shown.ad->CanShowAd());
}

TEST_F(FullScreenAdTest, ResetDropsLoadsStillUnderWay) {
    auto result = StartLoad<InterstitialAd>(std::string(TestAdUnits::Interstitial));
    network().Reset();
    RunFor(2.0);
    // After a reset the completion is not called at all, not even with an error, although 2 s is
    // more than the longest latency. Code that waits for a load cannot count on hearing from it
    // across a reset.
    EXPECT_FALSE(result->completed);
}

}  // namespace
}  // namespace platform::testing
