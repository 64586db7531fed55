/*
 * Drives the ad provider through the manager's configuration fields, steps a simulated clock and
 * compares three things: what the provider answers, what the simulated network says about its
 * banner views, and which lines reached the log. A standard banner view comes into being when a
 * load or a show asks for it, so those tests set the fields and call the provider without starting
 * the SDK. The rectangle view is created during SDK start, so its placement and identifier have to
 * be set before StartSdk runs. Loads finish only as time is stepped, which lets a test look at the
 * state between request and result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admob_ads_provider_fixture.h"
#include "game/ads/admob_ads_provider.h"

namespace game::testing {
namespace {

using NetworkType = AdsManager::NetworkType;
using Placements = AdsManager::AdmobAdPlacements;
using InitState = AdsManager::BannerInitState;
using RectPlacement = AdsManager::AdmobRectBannerPlacement;
using platform::AdPosition;

class AdMobBannerTest : public AdMobProviderTest {
  protected:
    // The base SetUp comes first because manager() is used right after it. The two identifiers
    // differ so that SetFills can make one format fail on its own and the adUnitId checks can tell
    // the views apart.
    void SetUp() override {
        AdMobProviderTest::SetUp();
        manager().bannerNetworkType = NetworkType::Admob;
        manager().admobBannerID = "banner-0";
        manager().admobRectBannerID = "rect-0";
    }

    // Starts the SDK with every placement (which creates the rectangle view) and waits for it.
    void StartSdk() {
        // This overwrites whatever placement a test chose earlier, so a test that needs another
        // one has to set it after StartSdk returns.
        manager().admobAdPlacement = Placements::AllPlacements;
        provider().Initialize();
        // In GoogleTest a failed ASSERT leaves the function it stands in, here StartSdk, and the
        // calling test carries on with its next line.
        ASSERT_TRUE(StepUntil("Google Mobile Ads initialization complete."));
    }

    // Looks the state up through the provider's current view on each call and returns it by value.
    // Call it again after a step or a reload, because a result kept from earlier does not change.
    // It is empty when there is no view, so tests assert it before they dereference it.
    std::optional<platform::AdNetwork::BannerState> Banner() {
        return BannerStateOf(provider().bannerView());
    }
    std::optional<platform::AdNetwork::BannerState> Rect() {
        return BannerStateOf(provider().rectBannerView());
    }
    // Passes three empty callbacks. The result tells whether a view was there to show, not whether
    // an ad had been loaded.
    bool ShowBanner() { return provider().ShowBannerAd({}, {}, {}); }
};

// ---- Standard banner ----

TEST_F(AdMobBannerTest, FailedLoadsRetryAfterFiveTenTwentyFortySixtySixtyAndASuccessResets) {
    // With no fill for this unit each load fails, which keeps the provider in its retry cycle
    // until the fills are switched on again below.
    SetFills("banner-0", false);
    provider().LoadBannerAD();
    // Seven load lines enclose six waits. These add up to 5 + 10 + 20 + 40 + 60 + 60 = 195 seconds
    // plus the load latencies, so the limit of 300 is there to end the loop if the retries stop
    // coming.
    while (TimesOf("Loading banner ad.").size() < 7 && now() < 300.0)
        Step(kFrame);
    // Each gap runs from a failure to the load that follows it, so the load latency is not part of
    // it. The wait doubles from 5 to 40 and then stays at 60 instead of going to 80.
    EXPECT_EQ(Gaps("Banner view failed to load an ad with error : ", "Loading banner ad."),
              (Times{5, 10, 20, 40, 60, 60}));
    const Strings announced = Lines("Banner view loading after : ");
    // The assertion keeps begin() + 6 inside the vector. A later announcement is allowed and left
    // out of the comparison.
    ASSERT_GE(announced.size(), 6u);
    EXPECT_EQ(
        Strings(announced.begin(), announced.begin() + 6),
        (Strings{"Banner view loading after : 5 seconds", "Banner view loading after : 10 seconds",
                 "Banner view loading after : 20 seconds", "Banner view loading after : 40 seconds",
                 "Banner view loading after : 60 seconds",
                 "Banner view loading after : 60 seconds"}));
    EXPECT_EQ(LevelOf("Banner view loading after : 5 seconds"), engine::LogLevel::Error);
    EXPECT_EQ(LevelOf("Banner view failed to load an ad with error : Code: 3, Message: No fill."),
              engine::LogLevel::Error);
    EXPECT_EQ(network().bannerViews().size(), 1u) << "each reload replaces the view";

    SetFills("banner-0", true);
    // The last load seen may still fail, or a wait of 60 seconds may be running, so 70 seconds
    // cover one full wait and the load after it.
    ASSERT_TRUE(StepUntil("Banner view loaded an ad with response : ", 70.0));
    // The value reads 5 straight after the success, which matches the 5 second wait measured at
    // the end of this test.
    EXPECT_EQ(provider().bannerRetryAttempt(), 5);
    SetFills("banner-0", false);
    // Without this the gaps of the first cycle would be measured again and the single expected
    // value would not match.
    ClearLog();
    provider().LoadBannerAD();
    // LoadBannerAD writes its own load line inside the call, so the line that closes the expected
    // gap belongs to the retry, 5 seconds after the failure.
    ASSERT_TRUE(StepUntil("Loading banner ad.", 10.0));
    EXPECT_EQ(Gaps("Banner view failed to load", "Loading banner ad."), Times{5});
}

// The name sits in the NamedCase base, which is why each case below begins with an inner pair of
// braces. GoogleTest needs these names to be unique within a suite and made of letters, digits or
// underscores.
struct SizeCase : NamedCase {
    AdsManager::BannerType type;
    AdsManager::BannerPlacement placement;
    platform::AdSize size;
    AdPosition position;
    int y;  // top edge on the 1080 x 1920 portrait screen
};

class AdMobBannerSizeTest : public AdMobBannerTest,
                            public ::testing::WithParamInterface<SizeCase> {};

// Type and placement are written before the load because the view is built from them there. The
// expected x follows from the width: the adaptive size is 1080 wide and gives (1080 - 1080) / 2 =
// 0, while a narrower banner gets equal margins on both sides.
TEST_P(AdMobBannerSizeTest, TypeAndPlacementChooseSizeAndEdge) {
    const SizeCase& c = GetParam();
    manager().bannerType = c.type;
    manager().bannerPlacement = c.placement;
    provider().LoadBannerAD();
    // One frame more than the latency, so that the completed load has been delivered before the
    // state is read.
    Step(kLatency + kFrame);
    ASSERT_TRUE(Banner());
    EXPECT_EQ(Banner()->size, c.size);
    EXPECT_EQ(Banner()->position, c.position);
    EXPECT_EQ(Banner()->bounds.y, c.y);
    EXPECT_EQ(Banner()->bounds.x, (1080 - c.size.width) / 2) << "centred";
    EXPECT_TRUE(Banner()->visible);
    EXPECT_EQ(Banner()->adUnitId, "banner-0");
}

// A bottom banner has its top edge at the screen height less its own height, so 1920 - 50 = 1870
// for the standard size and 1920 - 90 = 1830 for the adaptive one.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AdMobBannerSizeTest,
    ::testing::Values(SizeCase{{"BannerAtTop"},
                               AdsManager::BannerType::Banner,
                               AdsManager::BannerPlacement::Top,
                               platform::AdSize::Banner,
                               AdPosition::Top,
                               0},
                      SizeCase{{"BannerAtBottom"},
                               AdsManager::BannerType::Banner,
                               AdsManager::BannerPlacement::Bottom,
                               platform::AdSize::Banner,
                               AdPosition::Bottom,
                               1920 - 50},
                      SizeCase{{"AdaptiveAtBottom"},
                               AdsManager::BannerType::Adaptive,
                               AdsManager::BannerPlacement::Bottom,
                               platform::AdSize{1080, 90, platform::AdSize::Type::AnchoredAdaptive},
                               AdPosition::Bottom,
                               1920 - 90}),
    CaseName{});

// In manual mode the load runs to its end and the banner counts as available, yet the view is
// hidden as soon as the load completes. Showing it later needs no new load.
TEST_F(AdMobBannerTest, ManualModeHidesALoadedBannerUntilShown) {
    manager().bannerInitState = InitState::ManualInitialize;
    provider().LoadBannerAD();
    Step(kLatency + kFrame);
    ASSERT_TRUE(Banner());
    EXPECT_TRUE(Banner()->loaded);
    EXPECT_FALSE(Banner()->visible);
    EXPECT_EQ(Lines("Hide Banner on load for manual initialization...").size(), 1u);
    EXPECT_TRUE(provider().CheckBannerIsAvailable());
    // A visible banner records its impression within a frame, as the end of this test shows, so
    // this extra frame gives a wrongly visible one time to be noticed.
    Step(kFrame);
    EXPECT_TRUE(Lines("Banner view recorded an impression.").empty()) << "not seen yet";
    EXPECT_TRUE(ShowBanner());
    EXPECT_TRUE(Banner()->visible);
    Step(kFrame);
    EXPECT_EQ(Lines("Banner view recorded an impression.").size(), 1u);
}

// The first show returns false but has already created the view and requested its ad within the
// call. The second one finds that view and returns true, without a second request, although the ad
// is still on its way. The banner then appears once the load completes.
TEST_F(AdMobBannerTest, ShowLoadsWhenThereIsNoViewAndShowsAViewStillLoading) {
    EXPECT_FALSE(ShowBanner());
    EXPECT_EQ(Lines("Banner Ad is not loaded now loading...").size(), 1u);
    EXPECT_EQ(Lines("Loading banner ad.").size(), 1u);
    ASSERT_TRUE(Banner());
    EXPECT_FALSE(provider().CheckBannerIsAvailable());

    EXPECT_TRUE(ShowBanner()) << "a view exists, loaded or not";
    EXPECT_EQ(Lines("Showing banner Ad now ....").size(), 1u);
    EXPECT_EQ(Lines("Loading banner ad.").size(), 1u);
    Step(kLatency + kFrame);
    EXPECT_TRUE(provider().CheckBannerIsAvailable());
    EXPECT_TRUE(Banner()->visible);
}

TEST_F(AdMobBannerTest, HideShowAgainAndDestroy) {
    provider().LoadBannerAD();
    Step(kLatency + kFrame);
    EXPECT_EQ(Lines("Banner view loaded an ad with response : {").size(), 1u);
    provider().HideBanner();
    EXPECT_FALSE(Banner()->visible);
    EXPECT_TRUE(provider().CheckBannerIsAvailable()) << "hidden, still loaded";
    provider().ShowHideBanner();
    EXPECT_TRUE(Banner()->visible);

    // A reload keeps the loaded flag; only a destroy clears it.
    provider().LoadBannerAD();
    // No time has been stepped since the reload was requested, so it cannot have completed. The
    // answer comes from the flag that the earlier load set.
    EXPECT_TRUE(provider().CheckBannerIsAvailable());
    provider().DestroyBanner();
    EXPECT_FALSE(provider().bannerView());
    EXPECT_TRUE(network().bannerViews().empty());
    EXPECT_FALSE(provider().CheckBannerIsAvailable());
    EXPECT_EQ(Lines("Banner is destroyed").size(), 1u);
    // Without a view both calls must return quietly, and neither may create one. Only a show or a
    // load brings the banner back, as the next lines check.
    provider().HideBanner();
    provider().ShowHideBanner();
    EXPECT_TRUE(network().bannerViews().empty()) << "nothing to act on";

    EXPECT_FALSE(ShowBanner());
    EXPECT_FALSE(provider().CheckBannerIsAvailable());
    Step(kLatency + kFrame);
    EXPECT_TRUE(provider().CheckBannerIsAvailable());
}

TEST_F(AdMobBannerTest, BannerEventsAreLogged) {
    provider().LoadBannerAD();
    Step(kLatency + kFrame);
    // The click is addressed by the view's own id. The frames stepped afterwards let the
    // impression, the payment, the click and the opening and closing of the content all arrive.
    ASSERT_TRUE(network().ClickBanner(Banner()->id));
    Step(kFrame * 4);
    EXPECT_EQ(Lines("Banner view recorded an impression.").size(), 1u);
    // This has to be an ASSERT because the next line indexes the first element. The amount is left
    // open and just the currency at the end is compared.
    ASSERT_EQ(Lines("Banner view paid ").size(), 1u);
    EXPECT_TRUE(Lines("Banner view paid ")[0].ends_with(" USD."));
    EXPECT_EQ(Lines("Banner view was clicked.").size(), 1u);
    EXPECT_EQ(Lines("Banner view full screen content opened.").size(), 1u);
    EXPECT_EQ(Lines("Banner view full screen content closed.").size(), 1u);
}

TEST_F(AdMobBannerTest, TheGateClosedMakesEveryStandardBannerOperationANoOp) {
    manager().bannerNetworkType = NetworkType::None;
    EXPECT_FALSE(ShowBanner());
    provider().LoadBannerAD();
    provider().HideBanner();
    provider().ShowHideBanner();
    provider().DestroyBanner();
    EXPECT_FALSE(provider().CheckBannerIsAvailable());
    // Gives work that a call might have deferred the time to show up before the views and the log
    // are checked.
    Step(1.0);
    EXPECT_TRUE(network().bannerViews().empty());
    // The whole captured log is compared, so a refused operation may not even write a message.
    EXPECT_TRUE(engine::Log::Captured().empty());

    // A loaded banner reads as unavailable while the gate is closed.
    manager().bannerNetworkType = NetworkType::Admob;
    provider().LoadBannerAD();
    Step(kLatency + kFrame);
    manager().bannerNetworkType = NetworkType::None;
    EXPECT_FALSE(provider().CheckBannerIsAvailable());
    // The hide is refused as well, so the banner that was visible before the gate closed stays on
    // screen.
    provider().HideBanner();
    EXPECT_TRUE(Banner()->visible);
}

TEST_F(AdMobBannerTest, TestAdsUseTheTwoTestBannerUnits) {
    manager().enableAdmobTestAds = true;
    // Test ads replace a configured identifier and also fill in for a missing one: the standard
    // banner still has banner-0 here, while the rectangle has none. Both settings must be in place
    // before StartSdk, which creates the rectangle view.
    manager().admobRectBannerID.clear();
    StartSdk();
    provider().LoadBannerAD();
    ASSERT_TRUE(Banner() && Rect());
    EXPECT_EQ(Banner()->adUnitId, "sim-test/banner");
    EXPECT_EQ(Rect()->adUnitId, "sim-test/banner-rectangle");
}

struct PlacementsCase : NamedCase {
    bool initialized;
    Placements placement;
    InitState initState;
    bool loads;
};

class AdMobLoadAdsPlacementsTest : public AdMobBannerTest,
                                   public ::testing::WithParamInterface<PlacementsCase> {};

// LoadAdsPlacements starts a banner load when three conditions meet: the SDK has been initialised,
// the placement is the one for all formats, and the banner is not disabled.
TEST_P(AdMobLoadAdsPlacementsTest, LoadsTheBannerOnlyWhenInitialisedWithAllPlacements) {
    const PlacementsCase& c = GetParam();
    if (c.initialized) StartSdk();
    // Written after StartSdk because that helper sets the placement to AllPlacements itself.
    manager().admobAdPlacement = c.placement;
    manager().bannerInitState = c.initState;
    provider().LoadAdsPlacements();
    EXPECT_EQ(Lines("Loading banner ad.").size(), c.loads ? 1u : 0u);
}

// Manual mode loads just as automatic mode does. The difference between them appears after the
// load, when the manual banner is hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdMobLoadAdsPlacementsTest,
    ::testing::Values(
        PlacementsCase{
            {"NotInitialised"}, false, Placements::AllPlacements, InitState::AutoInitialize, false},
        PlacementsCase{{"AllPlacementsAuto"},
                       true,
                       Placements::AllPlacements,
                       InitState::AutoInitialize,
                       true},
        PlacementsCase{{"AllPlacementsManual"},
                       true,
                       Placements::AllPlacements,
                       InitState::ManualInitialize,
                       true},
        PlacementsCase{{"AllPlacementsBannerDisabled"},
                       true,
                       Placements::AllPlacements,
                       InitState::Disable,
                       false},
        PlacementsCase{
            {"AppOpenOnly"}, true, Placements::AppOpenPlacement, InitState::AutoInitialize, false}),
    CaseName{});

// ---- Rectangle banner ----

struct RectCase : NamedCase {
    RectPlacement placement;
    // The names of the two enumerations do not match throughout: TopCenter becomes Top and
    // BottomCenter becomes Bottom.
    AdPosition position;
};

class AdMobRectPlacementTest : public AdMobBannerTest,
                               public ::testing::WithParamInterface<RectCase> {};

TEST_P(AdMobRectPlacementTest, PlacementChoosesTheScreenSlot) {
    manager().admobRectBannerPlacement = GetParam().placement;
    StartSdk();
    ASSERT_TRUE(Rect());
    EXPECT_EQ(Rect()->position, GetParam().position);
    EXPECT_EQ(Rect()->size, platform::AdSize::MediumRectangle);
    EXPECT_EQ(Rect()->adUnitId, "rect-0");
    EXPECT_FALSE(Rect()->loaded) << "created, not loaded";
    EXPECT_EQ(Lines("Creating Rect banner view").size(), 1u);
}

// These are the seven fixed slots. The custom position takes its coordinates from another field
// and has a test of its own below.
INSTANTIATE_TEST_SUITE_P(
    Slots, AdMobRectPlacementTest,
    ::testing::Values(RectCase{{"TopLeft"}, RectPlacement::TopLeft, AdPosition::TopLeft},
                      RectCase{{"TopCenter"}, RectPlacement::TopCenter, AdPosition::Top},
                      RectCase{{"TopRight"}, RectPlacement::TopRight, AdPosition::TopRight},
                      RectCase{{"Center"}, RectPlacement::Center, AdPosition::Center},
                      RectCase{{"BottomLeft"}, RectPlacement::BottomLeft, AdPosition::BottomLeft},
                      RectCase{{"BottomCenter"}, RectPlacement::BottomCenter, AdPosition::Bottom},
                      RectCase{
                          {"BottomRight"}, RectPlacement::BottomRight, AdPosition::BottomRight}),
    CaseName{});

// The first coordinate tells truncation from rounding: 12.7 becomes 12, where rounding would give
// 13. The position applies to the top left corner, and the size stays 300 by 250.
TEST_F(AdMobBannerTest, ACustomRectPositionIsTruncatedTowardZero) {
    manager().admobRectBannerPlacement = RectPlacement::Custom;
    manager().admobRectBannerCustomPosition = {12.7f, 40.2f};
    StartSdk();
    ASSERT_TRUE(Rect());
    EXPECT_EQ(Rect()->position, AdPosition::Custom);
    EXPECT_EQ(Rect()->bounds, (platform::AdRect{12, 40, 300, 250}));
}

TEST_F(AdMobBannerTest, APlacementOutsideTheTableCreatesNoView) {
    // The value 9 matches no known placement. Creation then logs a line and leaves the provider
    // without a view, while the SDK start still completes.
    manager().admobRectBannerPlacement = static_cast<RectPlacement>(9);
    StartSdk();
    EXPECT_FALSE(Rect());
    EXPECT_EQ(Lines("No ad view found").size(), 1u);
}

TEST_F(AdMobBannerTest, TheRectBannerLoadsOnFirstShowThenShowsAndHides) {
    manager().bannerNetworkType = NetworkType::None;  // the rectangle does not depend on it
    StartSdk();
    provider().ShowRectBanner();
    provider().ShowRectBanner();  // before the first load completes: a new request
    EXPECT_EQ(Lines("Loading Rect banner ad.").size(), 2u);
    // The second show replaced the request of the first, and no time has been stepped, so neither
    // has delivered an ad yet.
    EXPECT_FALSE(Rect()->loaded);
    Step(kLatency + kFrame);
    EXPECT_TRUE(Rect()->visible);
    EXPECT_EQ(Lines("Banner view loaded an ad with response : {").size(), 1u)
        << "the superseded load reports nothing";

    provider().HideRectBanner();
    EXPECT_FALSE(Rect()->visible);
    // The ad is still loaded after the hide, so this show takes the short path: it makes the view
    // visible and the number of load requests stays at two.
    provider().ShowRectBanner();
    EXPECT_EQ(Lines("Showing Loaded Rect banner ad.").size(), 1u);
    EXPECT_TRUE(Rect()->visible);
    EXPECT_EQ(Lines("Loading Rect banner ad.").size(), 2u);
}

TEST_F(AdMobBannerTest, AFailedRectLoadIsNotRetriedUntilTheNextShow) {
    SetFills("rect-0", false);
    StartSdk();
    provider().ShowRectBanner();
    // The standard banner retries 5 seconds after its first failure, so 30 seconds are long enough
    // for a retry of the rectangle to show itself if there were one.
    Step(30.0);
    EXPECT_EQ(Lines("Banner view failed to load an ad with error : ").size(), 1u);
    EXPECT_EQ(LevelOf("Banner view failed to load an ad with error : Code: 3, Message: No fill."),
              engine::LogLevel::Error);
    EXPECT_TRUE(Lines("Banner view loading after").empty());
    SetFills("rect-0", true);
    provider().ShowRectBanner();
    Step(kLatency + kFrame);
    EXPECT_TRUE(Rect()->visible);
}

TEST_F(AdMobBannerTest, AMissingRectIdentifierWithoutTestAdsCreatesNoView) {
    manager().admobRectBannerID.clear();
    StartSdk();
    EXPECT_EQ(Lines("Rect Banner ID is empty").size(), 1u);
    EXPECT_FALSE(provider().rectBannerView());
    // The show still writes its load line, but without a view nothing is requested from the
    // network. The hide has nothing to act on and has to return without harm.
    provider().ShowRectBanner();
    provider().HideRectBanner();
    Step(1.0);
    EXPECT_EQ(Lines("Loading Rect banner ad.").size(), 1u);
    EXPECT_TRUE(network().bannerViews().empty());
}

}  // namespace
}  // namespace game::testing
