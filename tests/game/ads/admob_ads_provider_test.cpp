/*
 * Drives an AdMobAdsProvider through start-up, loading, retrying and showing against a simulated
 * ad network and a stepped clock, and judges it by its log lines, its callbacks and the flags it
 * sets on the ads manager. The usual path is to set the manager's fields, start an operation with
 * Initialize or by name through Call, step the clock, and then read the log. Load failures come
 * from fill rules, show failures from the show policy, and consent outcomes from the consent
 * simulator. The manager is the state shared by test and provider: placement and network types
 * decide what is loaded, and isReadyToShowAppOpen tells whether a full-screen show has switched
 * app open off. Settings have to be in place before the operation that reads them, because loads
 * and log lines can come from within the call itself.
 */
#include "game/ads/admob_ads_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "admob_ads_provider_fixture.h"
#include "platform/consent_simulator.h"

namespace game::testing {
namespace {

using Format = AdMobAdsProvider::FullScreenFormat;
using NetworkType = AdsManager::NetworkType;
using Placements = AdsManager::AdmobAdPlacements;

// Common base of the suites below. It routes the formats to AdMob with known unit identifiers, so
// a test changes just the setting it is about. The placement is left at its default, so tests that
// depend on start-up loads or on reloads after a show set it themselves.
class AdMobFullScreenTest : public AdMobProviderTest {
  protected:
    // The base set-up has to run first, because it creates the manager that the following lines
    // write to.
    void SetUp() override {
        AdMobProviderTest::SetUp();
        manager().interstitialNetworkType = NetworkType::Admob;
        manager().rewardedNetworkType = NetworkType::Admob;
        manager().appOpenNetworkType = NetworkType::Admob;
        // The list lengths matter: the second interstitial entry is there to be left alone, while
        // three app-open entries let the tests tell moving on (open-0, open-1, open-2) from
        // wrapping round to open-0.
        manager().admobInterstitialID = {"inter-0", "inter-1"};
        manager().admobStaticInterstitialID = {"static-0"};
        manager().admobRewardedID = {"rewarded-0"};
        manager().admobAppOpenID = {"open-0", "open-1", "open-2"};
        // Keeps the start-up app-open show out of the tests that are not about it.
        manager().isSceneSwitchedForAppOpen = true;
    }

    // Loads one format and waits for the answer.
    void Load(Format format) {
        provider().Call(LoadOperation(format));
        // The frame on top of the latency lets the answer be handled before Load returns. After a
        // failed load the retry delay has just begun by then, so the retry itself is not covered
        // by this wait.
        Step(kLatency + kFrame);
    }

    // Maps a format to the operation name handed to Call. A new format needs a case here; the
    // return after the switch serves values outside the four listed.
    static const char* LoadOperation(Format format) {
        switch (format) {
            case Format::Interstitial:
                return "LoadInterstitialAD";
            case Format::StaticInterstitial:
                return "LoadStaticInterstitialAD";
            case Format::Rewarded:
                return "LoadRewardedAD";
            case Format::AppOpen:
                return "LoadAppOpenAD";
        }
        return "";
    }

    // Unit identifiers that the loads of a format asked for, in order (from the loaded lines).
    Strings LoadedUnits(const std::string& label) {
        Strings units;
        // The match has to be on the start of the line: "Static Interstitial ad" contains
        // "Interstitial ad", and tests that load both expect one unit under each label.
        for (const std::string& line : Lines(label + " loaded with response : ")) {
            const size_t at = line.find("\"AdUnitId\": \"");
            // A loaded line without an identifier is skipped, so the result can be shorter than
            // the number of successful loads.
            if (at == std::string::npos) continue;
            // 13 is the length of the searched key, counting its quotes, colon, space and the
            // quote that opens the value. From there the text up to the next quote is the
            // identifier, for example inter-0.
            const size_t begin = at + 13;
            units.push_back(line.substr(begin, line.find('"', begin) - begin));
        }
        return units;
    }
};

// ---- Start-up ----

struct PlacementCase : NamedCase {
    Placements placement;
    Strings loads;  // loading lines, in order
    // Whether a rectangle banner view must exist once start-up is through.
    bool rectView;
};

class AdMobStartUpTest : public AdMobFullScreenTest,
                         public ::testing::WithParamInterface<PlacementCase> {};

// Start-up is asynchronous: the provider still reports itself uninitialised right after Initialize
// and changes its answer with the completion line. No further step is taken before the hook, the
// network settings and the loads are checked, so these must come in the same step as the
// completion.
TEST_P(AdMobStartUpTest, SdkReadyLoadsTheFormatsOfThePlacement) {
    const PlacementCase& c = GetParam();
    manager().admobAdPlacement = c.placement;
    // Set for each placement, so that a missing rectangle view is due to the placement and not to
    // a missing identifier.
    manager().admobRectBannerID = "rect-0";
    int startHooks = 0;
    manager().StartLoadingNextScene = [&startHooks] { ++startHooks; };

    provider().Initialize();
    EXPECT_FALSE(provider().CheckADsInitialized());
    ASSERT_TRUE(StepUntil("Google Mobile Ads initialization complete."));
    EXPECT_TRUE(provider().CheckADsInitialized());
    EXPECT_EQ(startHooks, 1);
    EXPECT_EQ(Lines("Google Mobile Ads Initializing.").size(), 1u);
    EXPECT_TRUE(network().appPauseOnBackground());
    EXPECT_TRUE(network().raiseEventsOnMainThread());
    // Compares with a default-constructed configuration, so a field that start-up sets to
    // something else would fail here.
    EXPECT_EQ(network().requestConfiguration(), platform::RequestConfiguration{});
    // Compares order as well as content; for AllPlacements the sequence is rewarded, interstitial,
    // static interstitial, app open.
    EXPECT_EQ(Lines("Loading "), c.loads);
    EXPECT_EQ(provider().rectBannerView() != nullptr, c.rectView);
    EXPECT_TRUE(Lines("<color=red> Test Ads Enabled for Admob</color>").empty());
    EXPECT_TRUE(Lines("Loading banner ad.").empty()) << "the banner waits for the scene switch";

    // Once initialised, a further start-up does nothing.
    provider().Call("InitializeAds");
    // A full second, so that a second start with a short delay would show up too.
    Step(1.0);
    EXPECT_EQ(Lines("Google Mobile Ads Initializing.").size(), 1u);
    EXPECT_EQ(startHooks, 1);
}

// The None case still expects the SDK to start and the scene hook to run once; what it leaves out
// is the loads and the rectangle view.
INSTANTIATE_TEST_SUITE_P(
    Placements, AdMobStartUpTest,
    ::testing::Values(
        PlacementCase{{"AppOpen"}, Placements::AppOpenPlacement, {"Loading app open ad."}, false},
        PlacementCase{{"Rewarded"}, Placements::RewardedPlacement, {"Loading rewarded ad."}, false},
        PlacementCase{{"All"},
                      Placements::AllPlacements,
                      {"Loading rewarded ad.", "Loading interstitial ad.",
                       "Loading static interstitial ad.", "Loading app open ad."},
                      true},
        PlacementCase{{"None"}, Placements::None, {}, false}),
    CaseName{});

// With the test switch on, the configured identifiers give way to test units. Both interstitials
// share one test unit, so just the label tells their lines apart. The rectangle identifier is not
// set here, yet its view must still carry a test unit.
TEST_F(AdMobFullScreenTest, TestAdsAreAnnouncedAndUsedForEveryFormat) {
    manager().enableAdmobTestAds = true;
    manager().admobAdPlacement = Placements::AllPlacements;
    provider().Initialize();
    // Read before any step, so the announcement has to come from within Initialize and not from
    // the later SDK completion.
    EXPECT_EQ(LevelOf("<color=red> Test Ads Enabled for Admob</color>"), engine::LogLevel::Info);
    // App open is the last of the four start-up loads, so its answer is the one waited for; the
    // extra frame leaves room for answers due at about the same time.
    ASSERT_TRUE(StepUntil("App open ad loaded with response : "));
    Step(kFrame);
    EXPECT_EQ(LoadedUnits("Rewarded ad"), Strings{"sim-test/rewarded"});
    EXPECT_EQ(LoadedUnits("Interstitial ad"), Strings{"sim-test/interstitial"});
    EXPECT_EQ(LoadedUnits("Static Interstitial ad"), Strings{"sim-test/interstitial"});
    EXPECT_EQ(LoadedUnits("App open ad"), Strings{"sim-test/app-open"});
    ASSERT_TRUE(provider().rectBannerView());
    EXPECT_EQ(provider().rectBannerView()->adUnitId(), "sim-test/banner-rectangle");
}

// A failed consent update and a failed consent form end the same way: the error is logged, and the
// SDK is started exactly three seconds later instead of being given up.
TEST_F(AdMobFullScreenTest, ConsentErrorsStillStartTheSdkThreeSecondsLater) {
    struct Case {
        bool updateError;
        const char* line;
    };
    for (const Case& c : {Case{true, "Error from OnConsentInfoUpdated Method start : Update broke"},
                          Case{false, "Error From Load and Show Form Method: Form broke"}}) {
        SCOPED_TRACE(c.line);
        // Each case gets a reset network and a provider of its own, so the consent error set for
        // the first case cannot decide the outcome of the second.
        network().Reset();
        AdMobAdsProvider* p = engine::GameObject::Create("P")->AddComponent<AdMobAdsProvider>();
        network().consent().SetRegion(platform::ConsentSimulator::Region::Eea);
        if (c.updateError) {
            network().consent().SetUpdateError(platform::FormError{2, "Update broke"});
        } else {
            network().consent().SetFormError(platform::FormError{1, "Form broke"});
        }
        p->Initialize();
        ASSERT_TRUE(StepUntil(c.line));
        EXPECT_EQ(LevelOf(c.line), engine::LogLevel::Error);
        const double errorAt = now();
        // Counted relative to what is already logged, because the case before may have left its
        // own start line in the log.
        const size_t starts = Lines("Google Mobile Ads Initializing.").size();
        ASSERT_TRUE(StepUntil("Google Mobile Ads Initializing."));
        EXPECT_DOUBLE_EQ(now() - errorAt, 3.0);
        EXPECT_EQ(Lines("Google Mobile Ads Initializing.").size(), starts + 1);
    }
}

// A denial is an answer and not an error: no error line is expected and the SDK stays unstarted.
TEST_F(AdMobFullScreenTest, DeniedConsentLeavesTheSdkUnstartedButLaterLoadsStillGoOut) {
    network().consent().SetRegion(platform::ConsentSimulator::Region::Eea);
    network().consent().SetAutoAnswer(platform::ConsentSimulator::AutoAnswer::Deny);
    manager().admobAdPlacement = Placements::AllPlacements;
    provider().Initialize();
    // Five seconds outlast the three-second delayed start that follows a consent error, so a start
    // by that route would be noticed.
    Step(5.0);
    EXPECT_TRUE(Lines("Google Mobile Ads Initializing.").empty());
    EXPECT_FALSE(provider().CheckADsInitialized());
    EXPECT_TRUE(Lines("Error").empty());

    // A load called for directly does not depend on a finished start-up: the ad becomes available
    // although the SDK was not initialised.
    Load(Format::Interstitial);
    EXPECT_TRUE(provider().CheckInterstitialIsAvailable());
}

TEST_F(AdMobFullScreenTest, SdkInitialisationFailureIsLoggedAndNotRetried) {
    network().SetInitializationFailure(true);
    manager().admobAdPlacement = Placements::AllPlacements;
    provider().Initialize();
    ASSERT_TRUE(StepUntil("Google Mobile Ads initialization failed."));
    EXPECT_EQ(LevelOf("Google Mobile Ads initialization failed."), engine::LogLevel::Error);
    // Longer than the 16 seconds that load retries wait at most, so a new start on a similar
    // schedule would be seen.
    Step(20.0);
    EXPECT_EQ(Lines("Google Mobile Ads Initializing.").size(), 1u);
    EXPECT_FALSE(provider().CheckADsInitialized());
    // The placement would load four formats, but those loads hang on a successful initialisation.
    EXPECT_TRUE(Lines("Loading ").empty());
}

// ---- Loads and retries ----

TEST_F(AdMobFullScreenTest, GatesKeepSwitchedOffFormatsSilent) {
    // Three switches cover four formats: the static interstitial goes by the interstitial's
    // network type.
    manager().interstitialNetworkType = NetworkType::None;
    manager().rewardedNetworkType = NetworkType::None;
    manager().appOpenNetworkType = NetworkType::None;
    for (Format f :
         {Format::Interstitial, Format::StaticInterstitial, Format::Rewarded, Format::AppOpen}) {
        Load(f);
    }
    provider().Call("ShowAppOpenAD");
    const Recorder r;
    EXPECT_FALSE(provider().ShowInterstitialAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    EXPECT_FALSE(provider().ShowStaticInterstitialAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    EXPECT_FALSE(provider().ShowRewardedAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    Step(1.0);
    // Looks at the whole captured log and not at single texts, so a gated load or show that says
    // anything at all fails, including a load started by a refused show.
    EXPECT_TRUE(engine::Log::Captured().empty());

    // A format switched on later by remote values is served from the next load.
    manager().interstitialNetworkType = NetworkType::Admob;
    // Opening the gate loads nothing by itself; availability changes with the next load.
    EXPECT_FALSE(provider().CheckInterstitialIsAvailable());
    Load(Format::Interstitial);
    EXPECT_TRUE(provider().CheckInterstitialIsAvailable());
    // The static interstitial shares the switch but holds its own ad, and that one has not been
    // loaded.
    EXPECT_FALSE(provider().CheckStaticInterstitialIsAvailable());
    manager().interstitialNetworkType = NetworkType::None;
    // The ad loaded above has not been shown. Availability turns false because the gate is asked
    // as well as the ad.
    EXPECT_FALSE(provider().CheckInterstitialIsAvailable());
}

struct RetryCase : NamedCase {
    Format format;
    // The unit whose fills are switched off. For app open the first entry is enough, because a
    // failed load tries the same entry again.
    std::string unit;
    std::string label;
    std::string loading;
    // The reload announcement and the numbers that follow it; none for the static interstitial.
    std::string announcement;
    std::vector<int> announced;
    // Read only when there is an announcement; the test returns earlier for the static
    // interstitial.
    engine::LogLevel level;
};

class AdMobRetryTest : public AdMobFullScreenTest,
                       public ::testing::WithParamInterface<RetryCase> {};

// The wait doubles with each failure in a row, from 2 seconds up to a ceiling of 16, where it
// stays.
TEST_P(AdMobRetryTest, FailedLoadsRetryAfterTwoFourEightSixteenSixteenSeconds) {
    const RetryCase& c = GetParam();
    const std::string failed = c.label + " failed to load an ad with error : ";
    SetFills(c.unit, false);
    provider().Call(LoadOperation(c.format));
    // Six loading lines enclose five gaps. The delays add up to 2 + 4 + 8 + 16 + 16 = 46 seconds
    // plus the load latencies; the limit on the clock ends the loop if the retries stop coming.
    while (TimesOf(c.loading).size() < 6 && now() < 120.0)
        Step(kFrame);

    // Each gap runs from a failure line to the loading line after it, so the latency of the load
    // is not part of the delay.
    const Times gaps = Gaps(failed, c.loading);
    ASSERT_EQ(gaps.size(), 5u);
    EXPECT_EQ(gaps, (Times{2, 4, 8, 16, 16}));
    const Strings failures = Lines(failed);
    EXPECT_EQ(failures.at(0), failed + "Code: 3, Message: No fill.");
    EXPECT_EQ(LevelOf(failures.at(0)), engine::LogLevel::Error);

    // The static interstitial retries on the same schedule but without announcing it, so the check
    // here is that no such line exists under its label.
    if (c.announcement.empty()) {
        EXPECT_TRUE(Lines(c.label + " loading after").empty());
        return;
    }
    Strings expected;
    for (int n : c.announced)
        expected.push_back(c.announcement + std::to_string(n));
    EXPECT_EQ(Lines(c.announcement), expected);
    for (const std::string& line : expected)
        EXPECT_EQ(LevelOf(line), c.level) << line;
}

// Attempt n waits 2 to the power n seconds, at most 16, so the same five retries read 1, 2, 3, 4,
// 5 for the formats that print attempts and 2, 4, 8, 16, 16 for the one that prints delays.
INSTANTIATE_TEST_SUITE_P(
    Formats, AdMobRetryTest,
    ::testing::Values(
        // The interstitial and app open announce the attempt count, the rewarded ad the delay.
        RetryCase{{"Interstitial"},
                  Format::Interstitial,
                  "inter-0",
                  "Interstitial ad",
                  "Loading interstitial ad.",
                  "Interstitial ad loading after : ",
                  {1, 2, 3, 4, 5},
                  engine::LogLevel::Error},
        RetryCase{{"StaticInterstitial"},
                  Format::StaticInterstitial,
                  "static-0",
                  "Static Interstitial ad",
                  "Loading static interstitial ad.",
                  "",
                  {},
                  engine::LogLevel::Info},
        RetryCase{{"Rewarded"},
                  Format::Rewarded,
                  "rewarded-0",
                  "Rewarded ad",
                  "Loading rewarded ad.",
                  "Rewarded ad loading after : ",
                  {2, 4, 8, 16, 16},
                  engine::LogLevel::Error},
        RetryCase{{"AppOpen"},
                  Format::AppOpen,
                  "open-0",
                  "App open ad",
                  "Loading app open ad.",
                  "App Open ad loading after : ",
                  {1, 2, 3, 4, 5},
                  engine::LogLevel::Info}),
    CaseName{});

// A completion with neither ad nor error takes a path of its own: here the static interstitial's
// delay stops at 8 seconds, while after ordinary load failures it goes on to 16.
TEST_F(AdMobFullScreenTest, StaticInterstitialStopsGrowingAtEightAfterUnexpectedCompletions) {
    // The reloads stay under way, so only the injected completions count.
    platform::FillRule slow = network().rules().defaultRule();
    // The five delays add up to 2 + 4 + 8 + 8 + 8 = 30 seconds, so with a latency of 1000 no
    // reload is answered before the test ends.
    slow.latencyMin = slow.latencyMax = 1000.0;
    network().rules().SetUnit("static-0", slow);
    Times delays;
    for (int i = 0; i < 5; ++i) {
        provider().OnFullScreenAdLoaded(Format::StaticInterstitial, nullptr, std::nullopt);
        const double at = now();
        // From the second round on, the log already holds this line, so the measurement relies on
        // StepUntil waiting for a new one; an old match would give a delay of 0.
        ASSERT_TRUE(StepUntil("Loading static interstitial ad."));
        delays.push_back(now() - at);
    }
    EXPECT_EQ(delays, (Times{2, 4, 8, 8, 8}));
    const std::string unexpected =
        "Unexpected error: Static Interstitial load event fired with null ad and null error.";
    EXPECT_EQ(Lines(unexpected).size(), 5u);
    EXPECT_EQ(LevelOf(unexpected), engine::LogLevel::Error);
}

TEST_F(AdMobFullScreenTest, UnexpectedCompletionsOfTheOtherFormatsKeepTheirOwnTexts) {
    provider().OnFullScreenAdLoaded(Format::Interstitial, nullptr, std::nullopt);
    provider().OnFullScreenAdLoaded(Format::Rewarded, nullptr, std::nullopt);
    provider().OnFullScreenAdLoaded(Format::AppOpen, nullptr, std::nullopt);
    EXPECT_EQ(
        LevelOf("Unexpected error: Interstitial load event fired with null ad and null error."),
        engine::LogLevel::Error);
    EXPECT_EQ(LevelOf("Unexpected error: Rewarded load event fired with null ad and null error."),
              engine::LogLevel::Error);
    // The two spaces after "with" are part of the text the provider logs; closing them up here
    // would make the lookup miss.
    EXPECT_EQ(
        LevelOf("Unexpected error: App open ad load event fired with  null ad and null error."),
        engine::LogLevel::Error);
    // Such a completion counts as a first failure: the two formats that print attempts say 1, the
    // rewarded ad says its delay of 2 seconds. The lines are there without a step, so they are
    // written while the completion is handled.
    EXPECT_EQ(Lines("Interstitial ad loading after : "),
              Strings{"Interstitial ad loading after : 1"});
    EXPECT_EQ(Lines("Rewarded ad loading after : "), Strings{"Rewarded ad loading after : 2"});
    EXPECT_EQ(Lines("App Open ad loading after : "), Strings{"App Open ad loading after : 1"});
}

TEST_F(AdMobFullScreenTest, ASuccessResetsTheRetryDelayExceptForAppOpen) {
    SetFills("inter-0", false);
    SetFills("open-0", false);
    Load(Format::Interstitial);
    Load(Format::AppOpen);
    // Two failures each (delays 2 and 4), then a success.
    ASSERT_TRUE(StepUntil("Interstitial ad loading after : 2"));
    ASSERT_TRUE(StepUntil("App Open ad loading after : 2"));
    // The second failure has just been announced and its 4-second wait is running, so the fills
    // are back in time for the third attempt.
    SetFills("inter-0", true);
    SetFills("open-0", true);
    ASSERT_TRUE(StepUntil("Interstitial ad loaded with response : "));
    ASSERT_TRUE(StepUntil("App open ad loaded with response : "));

    // A further failure: the interstitial starts again at 2 s, app open goes on at attempt 3.
    const Recorder r;
    // The loaded interstitial has to be used up first, because a load with a ready ad at hand is
    // skipped and could not fail.
    ASSERT_TRUE(provider().ShowInterstitialAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    network().Close();
    Step(kFrame * 2);
    SetFills("inter-0", false);
    // The successful load of open-0 moved the rotation on, so the next app-open load asks for
    // open-1.
    SetFills("open-1", false);
    // Without this, the at(0) lookups below would find lines from the first round of failures.
    ClearLog();
    Load(Format::Interstitial);
    Load(Format::AppOpen);
    ASSERT_TRUE(StepUntil("Loading interstitial ad.", 20) && StepUntil("Loading app open ad.", 20));
    EXPECT_EQ(Lines("Interstitial ad loading after : ").at(0), "Interstitial ad loading after : 1");
    EXPECT_EQ(Lines("App Open ad loading after : ").at(0), "App Open ad loading after : 3");
    EXPECT_EQ(Gaps("Interstitial ad failed to load", "Loading interstitial ad.").at(0), 2.0);
    // App open counts on over the success in between: its earlier waits were 2 and 4 seconds, so
    // the third failure gives 8, while the interstitial is back at 2.
    EXPECT_EQ(Gaps("App open ad failed to load", "Loading app open ad.").at(0), 8.0);
}

TEST_F(AdMobFullScreenTest, AppOpenTiersRotateAndAFailedLoadRetriesItsEntry) {
    Load(Format::AppOpen);
    Load(Format::AppOpen);
    // Each success moves the index on by one, from 0 to 1 to 2, so the next load is the one for
    // open-2.
    EXPECT_EQ(provider().appOpenTierIndex(), 2);
    SetFills("open-2", false);
    Load(Format::AppOpen);
    // The failure has left the index alone, which is what makes the retry ask for open-2 again.
    EXPECT_EQ(provider().appOpenTierIndex(), 2);
    SetFills("open-2", true);
    ASSERT_TRUE(StepUntil("App open ad loaded with response : "));
    Load(Format::AppOpen);
    EXPECT_EQ(LoadedUnits("App open ad"), (Strings{"open-0", "open-1", "open-2", "open-0"}));
    // The success of open-2 wrapped the index round to 0, and the success of open-0 then moved it
    // to 1.
    EXPECT_EQ(provider().appOpenTierIndex(), 1);

    // A list shortened meanwhile starts again from its first entry.
    manager().admobAppOpenID = {"open-0"};
    // The index still stands at 1, past the end of the one-entry list, so the load has to go back
    // to entry 0 before it reads the list.
    Load(Format::AppOpen);
    Load(Format::AppOpen);
    EXPECT_EQ(LoadedUnits("App open ad"),
              (Strings{"open-0", "open-1", "open-2", "open-0", "open-0", "open-0"}));
}

TEST_F(AdMobFullScreenTest, LoadsUseTheFirstEntryAndSkipAReadyAd) {
    // The second call finds the ad of the first and logs that it is ready instead of asking again,
    // which is why one unit is on record.
    Load(Format::Interstitial);
    Load(Format::Interstitial);
    EXPECT_EQ(LoadedUnits("Interstitial ad"), Strings{"inter-0"});
    EXPECT_EQ(Lines("Interstitial Ad already loaded and ready to show...").size(), 1u);
    Load(Format::Rewarded);
    Load(Format::Rewarded);
    EXPECT_EQ(Lines("Rewarded Ad already loaded and ready to show...").size(), 1u);
    // App open has no such check: a ready ad is replaced.
    Load(Format::AppOpen);
    Load(Format::AppOpen);
    EXPECT_EQ(LoadedUnits("App open ad").size(), 2u);
}

TEST_F(AdMobFullScreenTest, EmptyIdentifierListsStopTheLoadEvenWithTestAds) {
    // Test units would be there to load, but an empty configured list stops the load all the same.
    manager().enableAdmobTestAds = true;
    manager().admobInterstitialID.clear();
    manager().admobStaticInterstitialID.clear();
    manager().admobRewardedID.clear();
    manager().admobAppOpenID.clear();
    for (Format f :
         {Format::Interstitial, Format::StaticInterstitial, Format::Rewarded, Format::AppOpen}) {
        Load(f);
    }
    // Longer than the longest retry delay of 16 seconds, so a retry after an empty list would show
    // in the count of loading lines.
    Step(30.0);
    // Two lines, because the interstitial and the static interstitial share this text.
    EXPECT_EQ(Lines("Interstitial ID is empty...").size(), 2u);
    EXPECT_EQ(Lines("Rewarded ID is empty...").size(), 1u);
    EXPECT_EQ(Lines("App Open ID is empty...").size(), 1u);
    EXPECT_TRUE(Lines("Unexpected").empty());
    // The loading line is written even though the load then stops, hence one line for each of the
    // four formats with no request behind it.
    EXPECT_EQ(Lines("Loading ").size(), 4u) << "no retry";
    EXPECT_FALSE(provider().CheckRewardIsAvailable());
}

// ---- Shows ----

struct InterstitialCase : NamedCase {
    Format format;
    std::string label;
    std::string showing;
    // What the complete callback must be given; failedToShow is the counterpart for the failed
    // callback.
    std::string completed;
    std::string failedToShow;
};

class AdMobInterstitialShowTest : public AdMobFullScreenTest,
                                  public ::testing::WithParamInterface<InterstitialCase> {
  protected:
    // Hands on the provider's own answer. True means that a show was started, not that it
    // succeeded: when the network fails to open the ad, this still returns true and the failed
    // callback follows.
    bool Show(const Recorder& r) {
        return GetParam().format == Format::Interstitial
                   ? provider().ShowInterstitialAd(r.onComplete(), r.onSkipped(), r.onFailed())
                   : provider().ShowStaticInterstitialAd(r.onComplete(), r.onSkipped(),
                                                         r.onFailed());
    }
};

TEST_P(AdMobInterstitialShowTest, ClosingCallsCompleteOnceAndReenablesAppOpenASecondLater) {
    const InterstitialCase& c = GetParam();
    Load(c.format);
    const Recorder r;
    ASSERT_TRUE(Show(r));
    // Read before any step, so the show call itself has to switch app open off, not the later
    // opened event.
    EXPECT_FALSE(manager().isReadyToShowAppOpen);
    EXPECT_EQ(Lines(c.showing).size(), 1u);
    ASSERT_TRUE(network().shownAd());
    Step(0.5);
    ASSERT_TRUE(network().Close());
    ASSERT_TRUE(StepUntil(c.label + " full screen content closed."));
    const double closedAt = now();
    EXPECT_EQ(*r.complete, Strings{c.completed});
    EXPECT_TRUE(r.failed->empty());
    EXPECT_TRUE(r.skipped->empty());
    // The close alone does not switch app open back on; that follows with a delayed check one
    // second later.
    EXPECT_FALSE(manager().isReadyToShowAppOpen);
    ASSERT_TRUE(StepUntil("MY LOG: Activating App Open Check"));
    EXPECT_DOUBLE_EQ(now() - closedAt, 1.0);
    EXPECT_TRUE(manager().isReadyToShowAppOpen);

    // The spent ad is no longer available, and a second show does nothing.
    EXPECT_FALSE(Show(r));
    Step(2.0);
    // The refused second show was given the same recorder, so a further completion would raise
    // this count to 2.
    EXPECT_EQ(r.complete->size(), 1u);
}

TEST_P(AdMobInterstitialShowTest, FailingToOpenCallsFailedAndLeavesAppOpenOff) {
    const InterstitialCase& c = GetParam();
    Load(c.format);
    network().SetShowPolicy(platform::AdNetwork::ShowPolicy::FailShow);
    const Recorder r;
    ASSERT_TRUE(Show(r));
    // Re-enabling would come one second after a close, so five seconds are enough to show that a
    // failed open does not set it off.
    Step(5.0);
    EXPECT_EQ(*r.failed, Strings{c.failedToShow});
    EXPECT_TRUE(r.complete->empty());
    EXPECT_FALSE(manager().isReadyToShowAppOpen);
    EXPECT_TRUE(Lines("MY LOG: Activating App Open Check").empty());
    const Strings failedLines =
        Lines(c.label + " failed to open full screen content with error : ");
    ASSERT_EQ(failedLines.size(), 1u);
    EXPECT_EQ(LevelOf(failedLines[0]), engine::LogLevel::Error);
}

INSTANTIATE_TEST_SUITE_P(Formats, AdMobInterstitialShowTest,
                         ::testing::Values(InterstitialCase{{"Interstitial"},
                                                            Format::Interstitial,
                                                            "Interstitial ad",
                                                            "Showing Interstitial AD",
                                                            "Interstitial Shown",
                                                            "Interstitial Failed To Show"},
                                           InterstitialCase{{"StaticInterstitial"},
                                                            Format::StaticInterstitial,
                                                            "Static Interstitial ad",
                                                            "Showing Static Interstitial AD",
                                                            "Static Interstitial Shown",
                                                            "Static Interstitial Failed To Show"}),
                         CaseName{});

// A show without a ready ad answers false. The interstitial and the rewarded ad use the occasion
// to start a load; the static interstitial does not, which is why it is still unavailable after
// the wait.
TEST_F(AdMobFullScreenTest, ShowsWithNothingReadyLoadOnlyForInterstitialAndRewarded) {
    const Recorder r;
    EXPECT_FALSE(provider().ShowStaticInterstitialAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    EXPECT_TRUE(Lines("Loading static interstitial ad.").empty());
    EXPECT_FALSE(provider().ShowInterstitialAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    EXPECT_EQ(Lines("Loading interstitial ad.").size(), 1u);
    EXPECT_FALSE(provider().ShowRewardedAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    EXPECT_EQ(LevelOf("Rewarded ad is not ready yet."), engine::LogLevel::Error);
    EXPECT_EQ(Lines("Loading rewarded ad.").size(), 1u);
    Step(kLatency + kFrame);
    EXPECT_TRUE(provider().CheckInterstitialIsAvailable());
    EXPECT_TRUE(provider().CheckRewardIsAvailable());
    EXPECT_FALSE(provider().CheckStaticInterstitialIsAvailable());
}

struct EventCase : NamedCase {
    Format format;
    // The text that the format's event lines begin with, spelled as in the log.
    std::string label;
};

// Every format's event lines, shown through its own show operation.
class AdMobEventTest : public AdMobFullScreenTest, public ::testing::WithParamInterface<EventCase> {
  protected:
    // A failing ASSERT in here ends just this helper and not the test that called it, so the tests
    // check for themselves that the ad came up or that the failure was logged.
    void LoadAndShow(const Recorder& r) {
        const Format format = GetParam().format;
        Load(format);
        switch (format) {
            case Format::Interstitial:
                ASSERT_TRUE(
                    provider().ShowInterstitialAd(r.onComplete(), r.onSkipped(), r.onFailed()));
                break;
            case Format::StaticInterstitial:
                ASSERT_TRUE(provider().ShowStaticInterstitialAd(r.onComplete(), r.onSkipped(),
                                                                r.onFailed()));
                break;
            case Format::Rewarded:
                ASSERT_TRUE(provider().ShowRewardedAd(r.onComplete(), r.onSkipped(), r.onFailed()));
                break;
            case Format::AppOpen:
                // App open is started by name and takes no callbacks, so the recorder stays empty
                // for it.
                provider().Call("ShowAppOpenAD");
                break;
        }
        // Holds for each of the four ways to show, app open's own included, and before any step.
        EXPECT_FALSE(manager().isReadyToShowAppOpen);
    }
};

TEST_P(AdMobEventTest, EventLinesNameTheFormat) {
    const std::string& label = GetParam().label;
    const Recorder r;
    LoadAndShow(r);
    ASSERT_TRUE(network().shownAd());
    network().Click();
    network().Close();
    // Gives the events of the click and the close time to reach the log.
    Step(kFrame * 2);
    for (const std::string& line :
         {label + " full screen content opened.", label + " recorded an impression.",
          label + " was clicked.", label + " full screen content closed."}) {
        // Equality with a one-element list asks for the exact text and for a single occurrence, so
        // a handler attached twice would fail here.
        EXPECT_EQ(Lines(line), Strings{line});
        EXPECT_EQ(LevelOf(line), engine::LogLevel::Info) << line;
    }
    const Strings paid = Lines(label + " paid ");
    ASSERT_EQ(paid.size(), 1u);
    // The amount is left open; its shape is fixed: digits, the currency and a closing dot, which
    // is escaped so that it matches just a dot.
    EXPECT_TRUE(std::regex_match(paid[0], std::regex(label + " paid [0-9]+ USD\\."))) << paid[0];
}

// The interstitials report a failed show to their caller (tested above); these only log it.
using AdMobShowFailureTest = AdMobEventTest;

TEST_P(AdMobShowFailureTest, AFailedOpenIsOnlyLoggedAndLeavesAppOpenOff) {
    network().SetShowPolicy(platform::AdNetwork::ShowPolicy::FailShow);
    const Recorder r;
    LoadAndShow(r);
    Step(5.0);
    const Strings failed =
        Lines(GetParam().label + " failed to open full screen content with error : ");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(LevelOf(failed[0]), engine::LogLevel::Error);
    // For the rewarded ad this means that a caller hears nothing of a failed open through its
    // callbacks. For app open it holds by itself, as no recorder is passed.
    EXPECT_TRUE(r.complete->empty() && r.skipped->empty() && r.failed->empty());
    EXPECT_FALSE(manager().isReadyToShowAppOpen);
    EXPECT_TRUE(Lines("MY LOG: Activating App Open Check").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AdMobEventTest,
    ::testing::Values(
        EventCase{{"Interstitial"}, Format::Interstitial, "Interstitial ad"},
        EventCase{{"StaticInterstitial"}, Format::StaticInterstitial, "Static Interstitial ad"},
        EventCase{{"Rewarded"}, Format::Rewarded, "Rewarded ad"},
        EventCase{{"AppOpen"}, Format::AppOpen, "App open ad"}),
    CaseName{});

INSTANTIATE_TEST_SUITE_P(Formats, AdMobShowFailureTest,
                         ::testing::Values(EventCase{{"Rewarded"}, Format::Rewarded, "Rewarded ad"},
                                           EventCase{{"AppOpen"}, Format::AppOpen, "App open ad"}),
                         CaseName{});

TEST_F(AdMobFullScreenTest, ARewardedAdClosedEarlyGrantsNothing) {
    Load(Format::Rewarded);
    const Recorder r;
    ASSERT_TRUE(provider().ShowRewardedAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    EXPECT_FALSE(manager().isReadyToShowAppOpen);
    // The reward is due after 5 seconds on screen, so a close at 2 seconds comes before it.
    Step(2.0);
    network().Close();
    // Long enough to outlast both the reward time and the two-second delay after a reward, so
    // neither could arrive late without being noticed.
    Step(10.0);
    EXPECT_TRUE(r.complete->empty());
    EXPECT_TRUE(r.failed->empty());
    // Closing early is not reported as a skip or a failure either; the log line of the close is
    // the one trace it leaves.
    EXPECT_TRUE(r.skipped->empty());
    EXPECT_EQ(Lines("Rewarded ad full screen content closed.").size(), 1u);
    EXPECT_FALSE(manager().isReadyToShowAppOpen);
    EXPECT_TRUE(Lines("MY LOG: Activating App Open Check").empty());
}

TEST_F(AdMobFullScreenTest, ARewardIsGrantedExactlyOnceAndReenablesAppOpenTwoSecondsLater) {
    Load(Format::Rewarded);
    const Recorder r;
    ASSERT_TRUE(provider().ShowRewardedAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    const double shownAt = now();
    // The limit on the clock ends the loop if no reward comes; the comparison below then fails on
    // the empty list.
    while (r.complete->empty() && now() < 10.0)
        Step(kFrame);
    EXPECT_EQ(*r.complete, Strings{"Rewarded Completed"});
    const double rewardedAt = now();
    // The clock moves a frame at a time, so the reward is noticed at a frame boundary and not at
    // the exact moment; two frames of tolerance cover that.
    EXPECT_NEAR(rewardedAt - shownAt, platform::AdNetwork::DefaultRewardSeconds, 2 * kFrame);
    network().WatchToEnd();
    ASSERT_TRUE(StepUntil("MY LOG: Activating App Open Check"));
    // The two seconds run from the reward and not from the end of the ad.
    EXPECT_DOUBLE_EQ(now() - rewardedAt, 2.0);
    EXPECT_TRUE(manager().isReadyToShowAppOpen);
    Step(3.0);
    EXPECT_EQ(r.complete->size(), 1u);
    EXPECT_TRUE(r.failed->empty());
}

TEST_F(AdMobFullScreenTest, ARewardedAdStillOnScreenSurvivesTheReloadAfterItsReward) {
    // The reloads that this test is about run with the re-enabling check just for this placement.
    manager().admobAdPlacement = Placements::AllPlacements;
    Load(Format::Rewarded);
    const Recorder r;
    ASSERT_TRUE(provider().ShowRewardedAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    // The reward comes at 5 s; two seconds later the reloads run while the player still watches.
    ASSERT_TRUE(StepUntil("MY LOG: Activating App Open Check", 10.0));
    // The provider has let go of the ad it was showing, yet the network keeps it on screen, and
    // its close must still be reported afterwards.
    EXPECT_EQ(Lines("Destroying rewarded ad.").size(), 1u);
    ASSERT_TRUE(network().shownAd());
    EXPECT_EQ(network().shownAd()->format, platform::AdFormat::Rewarded);
    network().Close();
    ASSERT_TRUE(StepUntil("Rewarded ad full screen content closed."));
    EXPECT_EQ(*r.complete, Strings{"Rewarded Completed"});
    // The reload began before the close, so one more latency is enough for its answer.
    Step(kLatency);
    EXPECT_TRUE(provider().CheckRewardIsAvailable()) << "the reload's ad is ready";
}

// ---- App open ----

TEST_F(AdMobFullScreenTest, TheFirstAppOpenAdBeforeTheSceneSwitchIsShownAndItsCloseLoadsTheScene) {
    // Undoes the fixture's setting, which treats the scene switch as done.
    manager().isSceneSwitchedForAppOpen = false;
    int sceneLoads = 0;
    manager().OnLoadSceneOnAppOpenCloseOnStart.push_back([&sceneLoads] { ++sceneLoads; });
    Load(Format::AppOpen);
    // No show operation was called: the answer to the load brings the ad up by itself.
    EXPECT_EQ(Lines("Showing App Open AD").size(), 1u);
    ASSERT_TRUE(network().shownAd());
    EXPECT_EQ(network().shownAd()->format, platform::AdFormat::AppOpen);
    EXPECT_FALSE(manager().isReadyToShowAppOpen);
    // The hook waits for the close; showing the ad must not load the scene yet.
    EXPECT_EQ(sceneLoads, 0);

    Step(2.0);
    network().Close();
    ASSERT_TRUE(StepUntil("App open ad full screen content closed."));
    const double closedAt = now();
    EXPECT_EQ(sceneLoads, 1);
    // The hooks are dropped once they have run, so a later close finds nothing to call.
    EXPECT_TRUE(manager().OnLoadSceneOnAppOpenCloseOnStart.empty());
    // The last loading line carries the very time of the close, so the new load starts in the same
    // step and not with the check one second later.
    EXPECT_EQ(TimesOf("Loading app open ad.").back(), closedAt) << "a new ad is asked for at once";
    ASSERT_TRUE(StepUntil("MY LOG: Activating App Open Check"));
    EXPECT_DOUBLE_EQ(now() - closedAt, 1.0);
    EXPECT_TRUE(manager().isReadyToShowAppOpen);

    // The next ad is only held, and the next close loads nothing.
    EXPECT_EQ(Lines("Showing App Open AD").size(), 1u);
    EXPECT_FALSE(network().shownAd());
}

TEST_F(AdMobFullScreenTest, AnAppOpenAdLoadedAfterTheSwitchIsHeldAndClearsTheHook) {
    int sceneLoads = 0;
    manager().OnLoadSceneOnAppOpenCloseOnStart.push_back([&sceneLoads] { ++sceneLoads; });
    Load(Format::AppOpen);
    EXPECT_TRUE(Lines("Showing App Open AD").empty());
    EXPECT_FALSE(network().shownAd());
    // The hooks go without being called: the count is still 0 after the close at the end of the
    // test.
    EXPECT_TRUE(manager().OnLoadSceneOnAppOpenCloseOnStart.empty());

    // Returning to the app shows it; losing focus does nothing.
    world().ApplicationFocus(false);
    EXPECT_FALSE(network().shownAd());
    // The show comes from within the focus event, as the next line looks for it without a step.
    world().ApplicationFocus(true);
    ASSERT_TRUE(network().shownAd());
    EXPECT_EQ(Lines("Showing App Open AD").size(), 1u);
    network().Close();
    Step(0.1);
    EXPECT_EQ(sceneLoads, 0);
}

TEST_F(AdMobFullScreenTest, FocusWhileAnotherAdIsUpShowsNoAppOpenAd) {
    // A ready app-open ad is needed here; without one, nothing could be shown and the test would
    // prove nothing about the interstitial on screen.
    Load(Format::AppOpen);
    Load(Format::Interstitial);
    const Recorder r;
    ASSERT_TRUE(provider().ShowInterstitialAd(r.onComplete(), r.onSkipped(), r.onFailed()));
    world().ApplicationFocus(true);
    EXPECT_TRUE(Lines("Showing App Open AD").empty());
    EXPECT_EQ(network().shownAd()->format, platform::AdFormat::Interstitial);
}

TEST_F(AdMobFullScreenTest, AnAppOpenShowWithNothingReadyLoadsOne) {
    provider().Call("ShowAppOpenAD");
    EXPECT_EQ(Lines("Loading app open ad.").size(), 1u);
    EXPECT_EQ(LevelOf("App open ad is not ready yet."), engine::LogLevel::Error);
    // A show that finds no ad leaves the flag as it was; it goes off when an ad is really shown.
    EXPECT_TRUE(manager().isReadyToShowAppOpen);
}

TEST_F(AdMobFullScreenTest, AppOpenCheckReloadsTheFormatsOnlyWithAllPlacements) {
    // Switched off beforehand, so that the check has something to turn back on.
    manager().isReadyToShowAppOpen = false;
    provider().Call("EnableAppOpenCheck");
    EXPECT_TRUE(manager().isReadyToShowAppOpen);
    // The flag is restored whatever the placement; the reloads alone depend on AllPlacements.
    EXPECT_TRUE(Lines("Loading ").empty());

    manager().admobAdPlacement = Placements::AllPlacements;
    provider().Call("EnableAppOpenCheck");
    // App open is missing from this list, unlike at start-up, because it asks for its next ad when
    // it closes.
    EXPECT_EQ(Lines("Loading "), (Strings{"Loading rewarded ad.", "Loading interstitial ad.",
                                          "Loading static interstitial ad."}));
}

}  // namespace
}  // namespace game::testing
