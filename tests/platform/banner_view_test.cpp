/*
 * Drives banner views through load, show, hide, click and destroy, and checks both the events a
 * view raises and the state the network lists for it. Record hangs handlers on a view that append
 * short names to a shared list, and StateOf finds the view's entry in the network's list by its
 * id. A test typically creates a view, records it, starts a load, moves time on with RunFor and
 * then compares the two. The handlers have to be in place before time moves, since a load reports
 * its outcome later and not inside LoadAd. The last tests check placement, adaptive sizes and
 * which views stay listed.
 */
#include "platform/banner_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ad_network_fixture.h"

namespace platform::testing {
namespace {

using Events = std::vector<std::string>;

// Each handler holds its own shared pointer to the list, so the list outlives this call and stays
// valid for as long as either the view's handlers or the test need it. It assigns the handlers, so
// a test that wants a different one sets it after this call.
std::shared_ptr<Events> Record(BannerView& view) {
    auto events = std::make_shared<Events>();
    view.onBannerAdLoaded = [events] { events->push_back("loaded"); };
    view.onBannerAdLoadFailed = [events](LoadAdError e) {
        events->push_back("failed " + std::to_string(e.code));
    };
    view.onAdImpressionRecorded = [events] { events->push_back("impression"); };
    view.onAdPaid = [events](AdValue v) {
        // The amount is checked here so that the list holds plain names and tests can compare
        // whole sequences.
        EXPECT_GT(v.value, 0);
        events->push_back("paid");
    };
    view.onAdClicked = [events] { events->push_back("clicked"); };
    view.onAdFullScreenContentOpened = [events] { events->push_back("opened"); };
    view.onAdFullScreenContentClosed = [events] { events->push_back("closed"); };
    return events;
}

class BannerViewTest : public AdNetworkFixture {
  protected:
    // Returns a copy of the entry as it is now, so tests call it again after each step. An empty
    // result means that the network no longer lists the view, which is how the tests see that
    // Destroy took effect.
    std::optional<AdNetwork::BannerState> StateOf(const BannerView& view) {
        for (const AdNetwork::BannerState& state : network().bannerViews()) {
            if (state.id == view.id()) return state;
        }
        return std::nullopt;
    }
};

TEST_F(BannerViewTest, VisibilityFollowsLoadShowHideAndDestroy) {
    auto view =
        BannerView::Create(std::string(TestAdUnits::Banner), AdSize::Banner, AdPosition::Bottom);
    auto events = Record(*view);
    ASSERT_TRUE(StateOf(*view));
    EXPECT_FALSE(StateOf(*view)->visible) << "nothing to show before a load";
    view->LoadAd(AdRequest{});
    // The default latency lies between 0.5 and 1.5 s. At 0.4 s the load cannot be done yet, and at
    // 0.4 + 1.2 = 1.6 s it must be.
    RunFor(0.4);
    EXPECT_FALSE(StateOf(*view)->loaded);
    RunFor(1.2);
    EXPECT_TRUE(StateOf(*view)->loaded);
    EXPECT_TRUE(StateOf(*view)->visible);
    EXPECT_EQ(*events, (Events{"loaded", "impression", "paid"}));
    EXPECT_FALSE(view->GetResponseInfo().empty());

    view->Hide();
    EXPECT_FALSE(StateOf(*view)->visible);
    view->Show();
    EXPECT_TRUE(StateOf(*view)->visible);
    // Gives a second impression time to arrive after hiding and showing again; the count must stay
    // at three.
    RunFor(0.1);
    EXPECT_EQ(events->size(), 3u) << "one impression per loaded ad";

    view->Destroy();
    EXPECT_FALSE(StateOf(*view));
    // The network has no entry to ask any more, so the view itself is asked. The Show that follows
    // must not bring a destroyed banner back.
    EXPECT_FALSE(view->visible());
    view->Show();
    EXPECT_FALSE(view->visible());
}

TEST_F(BannerViewTest, HiddenBeforeItLoadsStaysHiddenAndRecordsItsImpressionWhenShown) {
    auto view =
        BannerView::Create(std::string(TestAdUnits::Banner), AdSize::Banner, AdPosition::Top);
    auto events = Record(*view);
    view->LoadAd(AdRequest{});
    // Hiding while the load is under way does not cancel it: the load still completes and raises
    // its event, but the impression and payment wait for Show.
    view->Hide();
    RunFor(1.6);
    EXPECT_TRUE(StateOf(*view)->loaded);
    EXPECT_FALSE(StateOf(*view)->visible);
    EXPECT_EQ(*events, (Events{"loaded"}));
    view->Show();
    RunFor(0.1);
    EXPECT_EQ(*events, (Events{"loaded", "impression", "paid"}));
}

TEST_F(BannerViewTest, HiddenByItsLoadedHandlerRecordsNoImpressionUntilShown) {
    auto view =
        BannerView::Create(std::string(TestAdUnits::Banner), AdSize::Banner, AdPosition::Bottom);
    auto events = Record(*view);
    // Replaces the handler set by Record, so it has to push the name itself. The handler is stored
    // in the view it points to; an owning pointer here could keep the view alive through its own
    // handler.
    view->onBannerAdLoaded = [events, raw = view.get()] {
        events->push_back("loaded");
        raw->Hide();
    };
    view->LoadAd(AdRequest{});
    bool everVisible = false;
    // 96 frames of 1/60 s make 1.6 s, just past the longest default latency. Looking after each
    // frame catches a banner that appears briefly before the handler hides it, which a single
    // check at the end would miss.
    for (int frame = 0; frame < 96; ++frame) {
        RunFor(1.0 / 60.0);
        everVisible |= StateOf(*view)->visible;
    }
    EXPECT_TRUE(StateOf(*view)->loaded);
    EXPECT_FALSE(everVisible) << "not even for one frame";
    EXPECT_EQ(*events, (Events{"loaded"})) << "never on screen, so neither seen nor paid for";
    view->Show();
    RunFor(0.1);
    EXPECT_EQ(*events, (Events{"loaded", "impression", "paid"}));
}

TEST_F(BannerViewTest, FailedLoadReportsItsErrorAndShowsNothing) {
    WriteRules(R"({ "units": { "empty-unit": { "fillRate": 0 } } })");
    struct Case {
        const char* name;
        bool online;
        std::string unitId;
        const char* event;
    };
    // The number in the event is the error code: 2 for no network, 3 for no fill, and 1 for a
    // request that is invalid because the unit belongs to another ad format.
    const std::vector<Case> cases = {
        {"offline", false, std::string(TestAdUnits::Banner), "failed 2"},
        {"no fill", true, "empty-unit", "failed 3"},
        {"a full-screen test unit", true, std::string(TestAdUnits::Rewarded), "failed 1"},
    };
    for (const Case& c : cases) {
        // Set in each round, because the offline state of the first case would otherwise carry
        // over into the next ones.
        engine::App::Get().setInternetReachability(
            c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                     : engine::NetworkReachability::NotReachable);
        auto view = BannerView::Create(c.unitId, AdSize::Banner, AdPosition::Bottom);
        auto events = Record(*view);
        view->LoadAd(AdRequest{});
        RunFor(1.6);
        EXPECT_EQ(*events, (Events{c.event})) << c.name;
        EXPECT_FALSE(view->loaded()) << c.name;
        // A failed load leaves the view listed, so its entry can still be read here; only the
        // Destroy below takes it off.
        EXPECT_FALSE(StateOf(*view)->visible) << c.name;
        view->Destroy();
    }
}

TEST_F(BannerViewTest, ANewerLoadSupersedesOneUnderWayAndDestroyStopsEvents) {
    // A fixed latency of 1 s makes the times exact. The first load would complete at 1.0 and the
    // second, started at 0.5, completes at 1.5. The checks at 1.1 and 1.6 therefore fall just
    // after each of them.
    WriteRules(R"({ "default": { "fillRate": 1, "latencyMin": 1, "latencyMax": 1 } })");
    auto view = BannerView::Create("unit-a", AdSize::Banner, AdPosition::Bottom);
    auto events = Record(*view);
    view->LoadAd(AdRequest{});
    RunFor(0.5);
    view->LoadAd(AdRequest{});
    RunFor(0.6);
    EXPECT_TRUE(events->empty()) << "the first completion is dropped";
    RunFor(0.5);
    EXPECT_EQ(*events, (Events{"loaded", "impression", "paid"}));

    events->clear();
    view->LoadAd(AdRequest{});
    view->Destroy();
    // Runs well past the 1 s latency, so a completion that survived Destroy would show up in the
    // list.
    RunFor(2.0);
    EXPECT_TRUE(events->empty());
}

TEST_F(BannerViewTest, ClickingAVisibleBannerOpensAndClosesItsLandingPage) {
    auto view =
        BannerView::Create(std::string(TestAdUnits::Banner), AdSize::Banner, AdPosition::Bottom);
    auto events = Record(*view);
    EXPECT_FALSE(network().ClickBanner(view->id())) << "not loaded yet";
    view->LoadAd(AdRequest{});
    RunFor(1.6);
    // Drops the load's own events, so that the comparison below sees just what the click caused.
    events->clear();
    EXPECT_TRUE(network().ClickBanner(view->id()));
    RunFor(0.1);
    // One click gives all three events: the landing page closes without a further call from the
    // test.
    EXPECT_EQ(*events, (Events{"clicked", "opened", "closed"}));
    view->Hide();
    EXPECT_FALSE(network().ClickBanner(view->id()));
}

TEST_F(BannerViewTest, PositionsResolveOnTheScreen) {
    engine::App::Get().setScreenSize(1080, 1920);
    struct Case {
        AdPosition position;
        AdSize size;
        AdRect bounds;
    };
    // Coordinates start at the top left and y grows downwards. A centred banner has x = (1080 -
    // 320) / 2 = 380, and at the bottom y = 1920 - 50 = 1870. The 300 by 250 rectangle in the
    // centre lands at (1080 - 300) / 2 = 390 and (1920 - 250) / 2 = 835.
    const std::vector<Case> cases = {
        {AdPosition::Top, AdSize::Banner, {380, 0, 320, 50}},
        {AdPosition::Bottom, AdSize::Banner, {380, 1870, 320, 50}},
        {AdPosition::TopLeft, AdSize::MediumRectangle, {0, 0, 300, 250}},
        {AdPosition::TopRight, AdSize::MediumRectangle, {780, 0, 300, 250}},
        {AdPosition::BottomLeft, AdSize::MediumRectangle, {0, 1670, 300, 250}},
        {AdPosition::BottomRight, AdSize::MediumRectangle, {780, 1670, 300, 250}},
        {AdPosition::Center, AdSize::MediumRectangle, {390, 835, 300, 250}},
    };
    for (const Case& c : cases) {
        auto view = BannerView::Create("unit", c.size, c.position);
        // No load has been started, so the bounds must be settled at creation, and the view and
        // the network must agree on them.
        EXPECT_EQ(view->bounds(), c.bounds) << AdPositionName(c.position);
        EXPECT_EQ(StateOf(*view)->bounds, c.bounds) << AdPositionName(c.position);
    }
    auto custom = BannerView::Create("unit", AdSize::MediumRectangle, 12, 40);
    EXPECT_EQ(custom->position(), AdPosition::Custom);
    EXPECT_EQ(custom->bounds(), (AdRect{12, 40, 300, 250}));
}

TEST_F(BannerViewTest, AdaptiveSizeFollowsTheOrientation) {
    struct Case {
        engine::ScreenOrientation orientation;
        int screenWidth;
        int screenHeight;
        int requestedWidth;
        AdSize expected;
    };
    const AdSize::Type adaptive = AdSize::Type::AnchoredAdaptive;
    // The expected heights fit 15% of the screen height in the current orientation, held between
    // 50 and 90. In landscape 540 by 960 counts as 960 by 540, which gives 81; a height of 320
    // gives 48, raised to 50; portrait 960 gives 144, cut to 90. A requested width such as 400
    // replaces the full width but leaves the height rule alone.
    const std::vector<Case> cases = {
        {engine::ScreenOrientation::Portrait, 540, 960, AdSize::FullWidth, {540, 90, adaptive}},
        {engine::ScreenOrientation::LandscapeLeft,
         540,
         960,
         AdSize::FullWidth,
         {960, 81, adaptive}},
        {engine::ScreenOrientation::LandscapeRight,
         960,
         540,
         AdSize::FullWidth,
         {960, 81, adaptive}},
        {engine::ScreenOrientation::LandscapeLeft,
         320,
         480,
         AdSize::FullWidth,
         {480, 50, adaptive}},
        {engine::ScreenOrientation::Portrait, 1080, 1920, 400, {400, 90, adaptive}},
    };
    for (const Case& c : cases) {
        engine::App::Get().setOrientation(c.orientation);
        engine::App::Get().setScreenSize(c.screenWidth, c.screenHeight);
        EXPECT_EQ(AdSize::CurrentOrientationAnchoredAdaptive(c.requestedWidth), c.expected)
            << c.screenWidth << "x" << c.screenHeight;
    }
    engine::App::Get().setOrientation(engine::ScreenOrientation::LandscapeLeft);
    engine::App::Get().setScreenSize(320, 480);
    auto view = BannerView::Create(std::string(TestAdUnits::Banner),
                                   AdSize::CurrentOrientationAnchoredAdaptive(AdSize::FullWidth),
                                   AdPosition::Bottom);
    // Landscape turns 320 by 480 into 480 by 320, so the banner spans the width and sits at y =
    // 320 - 50 = 270.
    EXPECT_EQ(view->bounds(), (AdRect{0, 270, 480, 50}));
}

TEST_F(BannerViewTest, TheListHoldsOnlyLiveViews) {
    auto kept = BannerView::Create("a", AdSize::Banner, AdPosition::Top);
    BannerView::Create("b", AdSize::Banner, AdPosition::Top);  // dropped at once
    auto destroyed = BannerView::Create("c", AdSize::Banner, AdPosition::Top);
    // The test still holds this view, so leaving the list must come from Destroy itself, whereas
    // "b" leaves because its last owner is gone.
    destroyed->Destroy();
    const std::vector<AdNetwork::BannerState> views = network().bannerViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].adUnitId, "a");
}

}  // namespace
}  // namespace platform::testing
