/*
 * Runs the cross-promotion manager against a test server that offers a data file and pictures for
 * two apps, and checks what its interstitial and banner do to the screen, the sound, the callbacks
 * and the opened store links. Most tests wait in LoadedManager until both kinds of ad are loaded,
 * show one, end it by a tap or a close and read the state back. Some first put another network's
 * provider on the ad manager, because a banner loaded there takes precedence. The last tests reach
 * the same operations through CrossPromotionAdsProvider and by name.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "cross_promotion_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/rect_transform.h"
#include "game/crosspromo/cross_promotion_ads_provider.h"
#include "support/idle_ads_provider.h"

namespace crosspromotest {
namespace {

using game::AdCallback;
using game::CrossPromotionAdsProvider;

constexpr const char* kNotReady = "CrossPromotion: CrossPromotion Interstitial is not ready yet!";

// Two entries with different pictures and ids, so a mix-up between list positions shows; SetUp
// serves the same list for interstitials and banners.
const std::vector<App> kTwoApps = {{"com.maker.alpha", "alpha-p.png", "alpha-l.png"},
                                   {"com.maker.bravo", "bravo-p.png", "bravo-l.png"}};

// Another network's provider on the ad manager: a banner that is loaded or not, and the calls
// the ad manager passed on to it.
class OtherNetworkProvider : public test::IdleAdsProvider {
  public:
    // Flipped by the tests to let this network's banner arrive or go; the availability check and
    // the result of a show both follow it.
    bool bannerLoaded = false;
    // Counts requests, whether or not a banner was loaded to answer them.
    int bannerShows = 0;

    bool ShowBannerAd(AdCallback, AdCallback, AdCallback) override {
        ++bannerShows;
        return bannerLoaded;
    }
    bool CheckBannerIsAvailable() override { return bannerLoaded; }
};

// Every callback call, by name and text.
struct Calls {
    std::vector<std::string> seen;
    // The returned callback holds this object by address, so a Calls must stay in place for as
    // long as its callbacks may still run.
    AdCallback Named(const std::string& name) {
        return [this, name](const std::string& text) { seen.push_back(name + ":" + text); };
    }
};

class CrossPromotionDisplayTest : public CrossPromotionTest {
  protected:
    void SetUp() override {
        CrossPromotionTest::SetUp();
        // Data and pictures are in place before a test makes its manager, which loads them without
        // being told to.
        server_.ServeData(server_.DataFile(kTwoApps, kTwoApps));
        server_.ServePictures(kTwoApps);
    }

    // The ad manager with another network's provider; once advertising has started (as the
    // consent gate starts it) the cross-promotion provider joins them.
    OtherNetworkProvider& MakeAdsWithOtherNetwork(bool started = true) {
        AdsManager& ads = MakeAdsManager();
        other_ = engine::GameObject::Create("OtherNetwork")->AddComponent<OtherNetworkProvider>();
        // Added before InitializeAds, so it comes first in the provider list, ahead of those that
        // join once advertising has started.
        ads.AddAdsProvider(*other_);
        if (started) ads.InitializeAds();
        return *other_;
    }

    CrossPromotionManager& LoadedManager() {
        CrossPromotionManager& m = MakeManager();
        // EXPECT and not ASSERT, since ASSERT's bare return does not compile in a function that
        // returns a reference; after a timeout the test goes on with an unloaded manager.
        EXPECT_TRUE(RunUntil([&] {
            return m.IsCrossPromotionInterstitialIsLoaded() && m.IsCrossPromotionBannerIsLoaded();
        }));
        return m;
    }

    engine::AudioSource& MakeAudioSource(float volume = 0.6f) {
        engine::GameObject* object = engine::GameObject::Create("Music");
        // Inactive until the settings are in, so the source wakes up with playOnAwake off and its
        // final volume.
        object->SetActive(false);
        auto* source = object->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->volume = volume;
        object->SetActive(true);
        return *source;
    }

    // The app's whole list of opened links, so tests look at its last entry or at how its size
    // changes.
    static const std::vector<std::string>& Links() { return engine::App::Get().openedLinks(); }

    // Null until MakeAdsWithOtherNetwork has run; the game object owns the component.
    OtherNetworkProvider* other_ = nullptr;
};

// ---- Interstitial ----

TEST_F(CrossPromotionDisplayTest, AShowBeforeReadyKeepsNoCallbacks) {
    Calls calls;
    CrossPromotionManager& m = MakeManager("", "");
    Step(kFrame);
    EXPECT_FALSE(m.ShowCrossPromotionInterstitialAD(calls.Named("complete"), calls.Named("skip"),
                                                    calls.Named("fail")));
    EXPECT_EQ(CountLines(kNotReady), 1);
    EXPECT_FALSE(m.interstitialPanel->activeSelf());
    // Closing would run any callbacks that had been kept, so the silence after it proves the
    // refused show dropped them.
    m.OnCrossPromotionInterstitialADClosed();
    EXPECT_TRUE(calls.seen.empty());
}

TEST_F(CrossPromotionDisplayTest, TappingTheInterstitialOpensTheStoreOfThePictureShown) {
    CrossPromotionManager& m = LoadedManager();
    engine::AudioSource& music = MakeAudioSource();
    Calls calls;
    ASSERT_TRUE(m.ShowCrossPromotionInterstitialAD(calls.Named("complete"), calls.Named("skip"),
                                                   calls.Named("fail")));
    // The picture is chosen at show time, so the position is read back and not assumed. It selects
    // from interstitialSprites and interstitialStoreID alike, which therefore have to stay in the
    // same order.
    const auto index = static_cast<size_t>(m.currentInterstitialADIndex());
    EXPECT_TRUE(m.interstitialPanel->activeSelf());
    EXPECT_EQ(m.interstitialADImage->sprite(), m.interstitialSprites.at(index).file);
    EXPECT_TRUE(m.interstitialADImage->preserveAspect());
    EXPECT_EQ(music.gain(), 0.f);
    EXPECT_TRUE(calls.seen.empty());

    m.OnCrossPromotionInterstitialADClicked();
    // A tap ends the ad as "complete"; neither the skip nor the fail callback is called.
    EXPECT_EQ(calls.seen, std::vector<std::string>{"complete:Cross-promotion Interstitial"});
    ASSERT_FALSE(Links().empty());
    EXPECT_EQ(Links().back(), "market://details?id=" + m.interstitialStoreID.at(index));
    EXPECT_FALSE(m.interstitialPanel->activeSelf());
    EXPECT_EQ(music.gain(), 0.6f);
    m.OnCrossPromotionInterstitialADClosed();  // the callbacks went with the first end
    EXPECT_EQ(calls.seen.size(), 1u);
}

TEST_F(CrossPromotionDisplayTest, ClosingTheInterstitialOpensNoLink) {
    CrossPromotionManager& m = LoadedManager();
    engine::AudioSource& music = MakeAudioSource();
    Calls calls;
    ASSERT_TRUE(m.ShowCrossPromotionInterstitialAD(calls.Named("complete"), calls.Named("skip"),
                                                   calls.Named("fail")));
    const size_t links = Links().size();
    m.OnCrossPromotionInterstitialADClosed();
    // Closing reports "complete" just as a tap does, not "skip".
    EXPECT_EQ(calls.seen, std::vector<std::string>{"complete:Cross-promotion Interstitial"});
    EXPECT_EQ(Links().size(), links);
    EXPECT_EQ(CountLines("CrossPromotion: Closing interstitial AD CP"), 1);
    // No other network has a banner loaded in this test, so closing has none to bring up.
    EXPECT_EQ(CountLines("Showing already loaded banner"), 0);
    EXPECT_FALSE(m.interstitialPanel->activeSelf());
    EXPECT_EQ(music.gain(), 0.6f);
}

// The interstitial silences the game without touching the designed volumes, and sources that
// start while it is up stay silent until it ends.
TEST_F(CrossPromotionDisplayTest, TheInterstitialMutesTheGameAndGivesEachSourceItsVolumeBack) {
    CrossPromotionManager& m = LoadedManager();
    // Both endings run on the same manager, so the second round also shows that the first left no
    // mute behind.
    for (const bool tapped : {false, true}) {
        SCOPED_TRACE(tapped ? "tapped" : "closed");
        engine::AudioSource& music = MakeAudioSource(0.4f);
        ASSERT_TRUE(m.ShowCrossPromotionInterstitialAD());
        // Created while the interstitial is up, so it was not there to be silenced when the show
        // began.
        engine::AudioSource& horn = MakeAudioSource(0.8f);
        EXPECT_EQ(music.gain(), 0.f);
        EXPECT_EQ(horn.gain(), 0.f);
        ASSERT_TRUE(m.ShowCrossPromotionInterstitialAD());  // a second show mutes no further
        Step(kFrame);
        EXPECT_EQ(horn.gain(), 0.f);

        // One ending has to undo two shows: if each show added a mute of its own, the gains below
        // would still be 0.
        if (tapped)
            m.OnCrossPromotionInterstitialADClicked();
        else
            m.OnCrossPromotionInterstitialADClosed();
        // volume is the designed value and gain() what is heard; the mute may move only the
        // second.
        EXPECT_EQ(music.volume, 0.4f);
        EXPECT_EQ(music.gain(), 0.4f);
        EXPECT_EQ(horn.gain(), 0.8f);
    }
}

// The complete callback comes once the panel is down and the sound back, and one that throws
// changes nothing of that nor of what the handler does next.
TEST_F(CrossPromotionDisplayTest, TheCompleteCallbackComesAfterTheGameIsBack) {
    OtherNetworkProvider& other = MakeAdsWithOtherNetwork();
    CrossPromotionManager& m = LoadedManager();
    engine::AudioSource& music = MakeAudioSource(0.4f);
    // Set once loading is done, so that ending the interstitial finds a banner to show.
    other.bannerLoaded = true;
    struct Case {
        const char* name;
        bool tapped;
        bool throws;
    };
    const Case cases[] = {{"closed", false, false},
                          {"tapped", true, false},
                          {"closed, throwing", false, true},
                          {"tapped, throwing", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::ClearCaptured();
        // The count grows from case to case, so each one compares with its own starting value.
        const int bannerShows = other.bannerShows;
        // Both start at the opposite of what is expected, so a callback that never runs fails the
        // checks as well.
        bool panelUp = true;
        float gain = 0.f;
        ASSERT_TRUE(m.ShowCrossPromotionInterstitialAD(
            [&](const std::string&) {
                panelUp = m.interstitialPanel->activeSelf();
                gain = music.gain();
                // Must be caught by the manager: if it escaped, the handler would stop before the
                // banner and the exception would land in this test.
                if (c.throws) throw std::runtime_error("the game's handler failed");
            },
            {}, {}));
        if (c.tapped)
            m.OnCrossPromotionInterstitialADClicked();
        else
            m.OnCrossPromotionInterstitialADClosed();
        EXPECT_FALSE(panelUp);
        EXPECT_EQ(gain, 0.4f);
        EXPECT_FALSE(m.interstitialPanel->activeSelf());
        EXPECT_EQ(music.gain(), 0.4f);
        EXPECT_EQ(other.bannerShows, bannerShows + 1);  // the handler went on to the banner
        EXPECT_EQ(CountLines("Exception in ad callback: the game's handler failed"),
                  c.throws ? 1 : 0);
    }
}

TEST_F(CrossPromotionDisplayTest, EveryShowPicksAPictureOfTheList) {
    CrossPromotionManager& m = LoadedManager();
    std::set<int> picked;
    // With two equally likely, independent picks, the chance that 40 shows miss one picture is 2 *
    // 0.5^40, about 2 in 10^12, so chance does not make the test unsteady.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(m.ShowCrossPromotionInterstitialAD());
        picked.insert(m.currentInterstitialADIndex());
        m.OnCrossPromotionInterstitialADClosed();
    }
    // Comparing the whole set also proves that the index never leaves the list.
    EXPECT_EQ(picked, (std::set<int>{0, 1}));
}

TEST_F(CrossPromotionDisplayTest, AReadyInterstitialWithEveryAppInstalledShowsNothing) {
    // Both apps are installed before the manager is made, so they are already on the device when
    // it works out which pictures to offer.
    Install("com.maker.alpha");
    Install("com.maker.bravo");
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return m.IsCrossPromotionBannerIsLoaded(); }));
    // Gives late pictures time to arrive, so an empty list means they were left out and not that
    // they are still on their way.
    Step(1);
    // "Loaded" holds even with an empty picture list, so a show cannot rely on it alone and has to
    // allow for having nothing to pick.
    ASSERT_TRUE(m.IsCrossPromotionInterstitialIsLoaded());
    EXPECT_TRUE(m.interstitialSprites.empty());
    Calls calls;
    EXPECT_FALSE(m.ShowCrossPromotionInterstitialAD(calls.Named("complete"), {}, {}));
    EXPECT_FALSE(m.interstitialPanel->activeSelf());
    // The banner may either refuse or accept and put nothing on screen; only a true result with a
    // visible image fails. After a refusal the image is not looked at.
    EXPECT_FALSE(m.ShowCrossPromotionBannerAD() && m.bannerADImage()->gameObject().activeSelf());
}

TEST_F(CrossPromotionDisplayTest, ClosingShowsTheOtherNetworksLoadedBanner) {
    OtherNetworkProvider& other = MakeAdsWithOtherNetwork();
    CrossPromotionManager& m = LoadedManager();
    // Arrives after loading, when the cross-promotion banner is already up, so the show below has
    // a banner to hide.
    other.bannerLoaded = true;
    ASSERT_TRUE(m.ShowCrossPromotionInterstitialAD());
    EXPECT_FALSE(m.bannerADImage()->gameObject().activeSelf());  // hidden through the ad manager
    m.OnCrossPromotionInterstitialADClosed();
    EXPECT_EQ(CountLines("Showing already loaded banner"), 1);
    EXPECT_EQ(other.bannerShows, 1);
    // Stays hidden, since the other network's banner has taken its place.
    EXPECT_FALSE(m.bannerADImage()->gameObject().activeSelf());
}

// ---- Banner ----

TEST_F(CrossPromotionDisplayTest, TheBannerComesUpWhenItsPicturesArrive) {
    CrossPromotionManager& m = LoadedManager();
    engine::Image* banner = m.bannerADImage();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->gameObject().activeInHierarchy());
    // No test code asked for a show: the banner came up by itself while LoadedManager was waiting.
    EXPECT_TRUE(m.isCrossPromotionBannerAlreadyShowing());
    EXPECT_EQ(banner->sprite(),
              m.bannerSprites.at(static_cast<size_t>(m.currentBannerADIndex())).file);
    // At the bottom edge when no ad manager says otherwise, across the screen.
    const auto* rect = banner->gameObject().GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->anchorMin(), glm::vec2(0.f, 0.f));
    EXPECT_EQ(rect->anchorMax(), glm::vec2(1.f, 0.f));
    // The pivot at the banner's own bottom centre makes it extend upwards from the edge; a centred
    // one would push half of it off the screen.
    EXPECT_EQ(rect->pivot(), glm::vec2(0.5f, 0.f));

    EXPECT_FALSE(m.ShowCrossPromotionBannerAD());  // already up

    m.OnCrossPromotionBannerClicked();
    ASSERT_FALSE(Links().empty());
    EXPECT_EQ(
        Links().back(),
        "market://details?id=" + m.bannerStoreID.at(static_cast<size_t>(m.currentBannerADIndex())));

    m.HideCrossPromotionBanner();
    EXPECT_FALSE(banner->gameObject().activeSelf());
    // The repeating refresh has to end with the banner, or it would go on running for one that is
    // hidden.
    EXPECT_FALSE(m.IsInvoking("RefreshCrossPromotionBannerAD"));
    // Accepted again after the hide, so the refusal above came from the banner being up and not
    // from a lack of pictures.
    EXPECT_TRUE(m.ShowCrossPromotionBannerAD());
}

TEST_F(CrossPromotionDisplayTest, TheBannerSitsAtTheAdManagersBannerEdge) {
    // Chosen before loading, because the banner comes up as soon as its pictures arrive.
    MakeAdsManager().bannerPlacement = AdsManager::BannerPlacement::Top;
    CrossPromotionManager& m = LoadedManager();
    const auto* rect = m.bannerADImage()->gameObject().GetComponent<engine::RectTransform>();
    // y runs upwards from the bottom of the screen, so 1 is the top edge.
    EXPECT_EQ(rect->anchorMin(), glm::vec2(0.f, 1.f));
    EXPECT_EQ(rect->pivot(), glm::vec2(0.5f, 1.f));
}

TEST_F(CrossPromotionDisplayTest, TheBannerStepsAsideForAnotherNetworksBanner) {
    OtherNetworkProvider& other = MakeAdsWithOtherNetwork();
    // Already there before the cross-promotion pictures arrive, so the automatic show finds it and
    // gives way, which the log line below records.
    other.bannerLoaded = true;
    CrossPromotionManager& m = LoadedManager();
    EXPECT_EQ(CountLines("CrossPromotion: Banner from other network is already loaded..."), 1);
    EXPECT_FALSE(m.bannerADImage()->gameObject().activeSelf());
}

TEST_F(CrossPromotionDisplayTest, TheBannerRefreshesAtTheDataFilesPeriodUntilAnotherArrives) {
    OtherNetworkProvider& other = MakeAdsWithOtherNetwork();
    CrossPromotionManager& m = LoadedManager();
    ASSERT_TRUE(m.isCrossPromotionBannerAlreadyShowing());
    EXPECT_TRUE(m.IsInvoking("RefreshCrossPromotionBannerAD"));
    other.bannerLoaded = true;
    // Just past 10 seconds, long enough for a refresh with a period of 10 to have come due;
    // afterwards the repeating call must be gone as well.
    Step(10.1);
    EXPECT_FALSE(m.bannerADImage()->gameObject().activeSelf());
    EXPECT_FALSE(m.isCrossPromotionBannerAlreadyShowing());
    EXPECT_FALSE(m.IsInvoking("RefreshCrossPromotionBannerAD"));
}

class CrossPromotionBannerRefreshTest : public CrossPromotionDisplayTest,
                                        public ::testing::WithParamInterface<int> {};

// Whatever the refresh period, none included, the banner goes as soon as another network's
// banner arrives, and may come back once that one is gone.
TEST_P(CrossPromotionBannerRefreshTest, AnotherNetworksBannerArrivingHidesTheBanner) {
    // Replaces the file from SetUp before a manager has loaded it; the parameter is the refresh
    // period.
    server_.ServeData(server_.DataFile(kTwoApps, kTwoApps, GetParam()));
    OtherNetworkProvider& other = MakeAdsWithOtherNetwork();
    CrossPromotionManager& m = LoadedManager();
    ASSERT_TRUE(m.isCrossPromotionBannerAlreadyShowing());
    // 0 and -5 start no repeating call, so hiding the banner below cannot depend on one.
    EXPECT_EQ(m.IsInvoking("RefreshCrossPromotionBannerAD"), GetParam() > 0);

    other.bannerLoaded = true;
    // Two frames are far shorter than the 10-second period, so the arrival has to be noticed
    // between refreshes.
    Step(2 * kFrame);
    EXPECT_FALSE(m.bannerADImage()->gameObject().activeSelf());
    EXPECT_FALSE(m.isCrossPromotionBannerAlreadyShowing());
    EXPECT_FALSE(m.IsInvoking("RefreshCrossPromotionBannerAD"));

    other.bannerLoaded = false;
    EXPECT_TRUE(m.ShowCrossPromotionBannerAD());
    EXPECT_TRUE(m.bannerADImage()->gameObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(RefreshPeriods, CrossPromotionBannerRefreshTest,
                         ::testing::Values(10, 0, -5),
                         [](const ::testing::TestParamInfo<int>& caseInfo) {
                             // Test names may not contain a minus sign, so -5 becomes "Negative5",
                             // while 10 becomes "Seconds10".
                             return caseInfo.param < 0
                                        ? "Negative" + std::to_string(-caseInfo.param)
                                        : "Seconds" + std::to_string(caseInfo.param);
                         });

// ---- The provider on the ad manager ----

TEST_F(CrossPromotionDisplayTest, TheProviderJoinsTheAdManagerAfterItsOwnProviders) {
    OtherNetworkProvider& other = MakeAdsWithOtherNetwork(false);
    AdsManager& ads = *AdsManager::Instance;
    CrossPromotionManager& m = MakeManager();
    // A whole second in which the cross-promotion provider could join too early; the one entry
    // counted next is the other network's.
    Step(1);
    EXPECT_EQ(ads.adsProviders().size(), 1u);  // the ad manager has not added its own yet

    ads.InitializeAds();  // what the consent gate runs; adds the ad network provider
    // Three entries: the other network's, the one InitializeAds adds, and the cross-promotion
    // provider, which waits for that and so comes last.
    ASSERT_TRUE(RunUntil([&] { return ads.adsProviders().size() == 3; }));
    EXPECT_EQ(ads.adsProviders()[0].get(), &other);
    auto* provider = ads.gameObject().GetComponent<CrossPromotionAdsProvider>();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(ads.adsProviders()[2].get(), provider);

    ASSERT_TRUE(RunUntil([&] { return m.IsCrossPromotionInterstitialIsLoaded(); }));
    Calls calls;
    // Asked of the ad manager and not of m, so the panel and the callback show that the request
    // reached the provider and its result found the way back.
    ads.ShowInterstitial(calls.Named("complete"));
    EXPECT_TRUE(m.interstitialPanel->activeSelf());
    m.OnCrossPromotionInterstitialADClicked();
    EXPECT_EQ(calls.seen, std::vector<std::string>{"complete:Cross-promotion Interstitial"});
}

TEST_F(CrossPromotionDisplayTest, TheProviderForwardsToTheManager) {
    CrossPromotionManager& m = LoadedManager();
    // On an object of its own and given no reference, so it has to find the loaded manager by
    // itself.
    auto* provider =
        engine::GameObject::Create("Provider")->AddComponent<CrossPromotionAdsProvider>();
    EXPECT_NO_THROW(provider->Initialize());
    EXPECT_TRUE(provider->CheckInterstitialIsAvailable());
    EXPECT_TRUE(provider->CheckBannerIsAvailable());
    EXPECT_FALSE(provider->CheckRewardIsAvailable());

    // Loading has already brought the banner up, so there is something to hide; the calls after it
    // then switch it on, off and on again.
    provider->HideBanner();
    EXPECT_FALSE(m.isCrossPromotionBannerAlreadyShowing());
    provider->ShowHideBanner();
    EXPECT_TRUE(m.isCrossPromotionBannerAlreadyShowing());
    provider->DestroyBanner();
    EXPECT_FALSE(m.bannerADImage()->gameObject().activeSelf());
    provider->LoadBannerAD();
    EXPECT_TRUE(m.bannerADImage()->gameObject().activeSelf());

    Calls calls;
    EXPECT_TRUE(provider->ShowInterstitialAd(calls.Named("complete"), {}, {}));
    m.OnCrossPromotionInterstitialADClosed();
    EXPECT_EQ(calls.seen, std::vector<std::string>{"complete:Cross-promotion Interstitial"});

    // Rewarded ads are refused with a log line and the callback is dropped uncalled, so the count
    // of calls stays at 1.
    EXPECT_FALSE(provider->ShowRewardedAd(calls.Named("reward"), {}, {}));
    EXPECT_EQ(CountLines("This is the log from cross promotion reward call."), 1);
    EXPECT_EQ(calls.seen.size(), 1u);

    // Unlike rewarded ads, static interstitials are not refused with false: both calls throw, so a
    // caller has to avoid them or catch.
    EXPECT_THROW(provider->ShowStaticInterstitialAd({}, {}, {}), std::logic_error);
    EXPECT_THROW(provider->CheckStaticInterstitialIsAvailable(), std::logic_error);
}

TEST_F(CrossPromotionDisplayTest, TheProviderNeedsTheManagerToInitialize) {
    auto* provider =
        engine::GameObject::Create("Provider")->AddComponent<CrossPromotionAdsProvider>();
    // No manager exists in this test. Initialize treats that as an error, while the availability
    // check and the banner show simply answer false.
    EXPECT_THROW(provider->Initialize(), std::logic_error);
    EXPECT_FALSE(provider->CheckInterstitialIsAvailable());
    EXPECT_FALSE(provider->ShowBannerAd({}, {}, {}));
}

TEST_F(CrossPromotionDisplayTest, DesignTimeWiringReachesTheOperationsByName) {
    CrossPromotionManager& m = LoadedManager();
    // Call looks the operation up by its text name and wraps the result in an engine::Arg, so
    // renaming one of these methods breaks the wiring without a compile error.
    EXPECT_EQ(m.Call("ShowCrossPromotionInterstitialAD"), engine::Arg(true));
    EXPECT_TRUE(m.interstitialPanel->activeSelf());
    m.Call("OnCrossPromotionInterstitialADClosed");
    EXPECT_FALSE(m.interstitialPanel->activeSelf());
    EXPECT_EQ(m.Call("IsCrossPromotionBannerIsLoaded"), engine::Arg(true));
}

}  // namespace
}  // namespace crosspromotest
