/*
 * Checks how the ad manager turns notifications, user answers and game requests into calls on its
 * providers. Most start-up tests raise the remote configuration events by hand, then look at the
 * formats, the consent dialogue, the registered providers or the scene switch. The flow tests
 * register two recording providers, A before B, and compare the exact journal, because the order
 * of registration decides who is asked first. Timing is checked by stepping the simulated clock to
 * just before a deadline and then past it. Settings that matter when the manager wakes are passed
 * to MakeManager, since it activates the object last.
 */
#include "game/ads/ads_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads_manager_fixture.h"
#include "engine/prefs.h"
#include "engine/reflection.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "game/ads/admob_ads_provider.h"
#include "game/ads/admob_rect_banner.h"
#include "game/ads/consent_manager.h"
#include "game/services/remote_config_manager.h"

namespace game::testing {

// Registered in this source instead of the fixture header, where each file that includes the
// header would repeat the registration.
ENGINE_REGISTER_COMPONENT(FakeAdsProvider)

namespace {

using Account = AdsManager::Account;
using BannerType = AdsManager::BannerType;
using NetworkType = AdsManager::NetworkType;
using RemoteConfig = platform::RemoteConfigClient;

// Both texts have to match what the manager logs, since the tests find its reactions by searching
// the log for them.
constexpr const char* kNoAccount = "No Account Selected!";
constexpr const char* kNextScene = "Next Scene Loaded...";

// Raises the event directly, so no fetch is involved. A null pointer is a valid argument and
// stands for a notification without a configuration.
void RaiseLoaded(RemoteConfig* config) {
    RemoteConfigManager::FirebaseRemoteConfigLoadedEvent->Raise(config);
}
void RaiseUpdated(RemoteConfig* config) {
    RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent->Raise(config);
}

// What the provider does when an app-open ad closes: runs the hook and clears it.
void CloseAppOpenAd(AdsManager& manager) {
    // The hooks are taken out of the manager before they run, so a hook that adds to the manager's
    // list cannot disturb this loop. The clear is needed because a moved-from container is not
    // guaranteed to be empty.
    auto hooks = std::move(manager.OnLoadSceneOnAppOpenCloseOnStart);
    manager.OnLoadSceneOnAppOpenCloseOnStart.clear();
    for (auto& hook : hooks)
        hook();
}

// Root objects with this name, of the open scene or kept across scene loads.
int RootsNamed(engine::World& world, const std::string& name) {
    // Looks at the open scene and at the persistent one, because an object that survives scene
    // loads is no longer a root of the scene it was made in. Each comparison adds 0 or 1.
    int n = 0;
    for (engine::Scene* scene : {&world.activeScene(), &world.persistentScene()}) {
        for (const auto& root : scene->roots())
            n += root->name() == name;
    }
    return n;
}

// Children of an object with this name.
int ChildrenNamed(const engine::GameObject& parent, const std::string& name) {
    // Counts direct children only, which is where the manager puts its panels.
    int n = 0;
    for (int i = 0; i < parent.transform().childCount(); ++i)
        n += parent.transform().GetChild(i).gameObject().name() == name;
    return n;
}

// ---- Remote values ----

struct RemoteValuesCase : NamedCase {
    const char* document;  // null: the notification carries no configuration
    NetworkType banner, interstitial, rewarded, appOpen;
    BannerType bannerType;
    bool connectivity;
    // The number of remote values that are present but cannot be read, one log line for each. A
    // key that is absent does not count.
    size_t warnings;
};

class AdsManagerRemoteValuesTest : public AdsManagerTest,
                                   public ::testing::WithParamInterface<RemoteValuesCase> {};

TEST_P(AdsManagerRemoteValuesTest, ALoadedNotificationSetsTheFormatsAndStartsAdvertising) {
    const RemoteValuesCase& c = GetParam();
    // Each field starts where a present key would have to move it.
    AdsManager& m = MakeManager([](AdsManager& config) {
        config.bannerNetworkType = NetworkType::None;
        config.interstitialNetworkType = NetworkType::Admob;
        config.rewardedNetworkType = NetworkType::Admob;
        config.appOpenNetworkType = NetworkType::Admob;
        config.bannerType = BannerType::Adaptive;
        config.internetConnectivityState = true;
    });
    RemoteConfig* config = c.document ? Config(c.document) : nullptr;
    // The event is raised even when there is no document. Advertising has to start in that case
    // too, with the formats left as they were configured.
    RaiseLoaded(config);

    EXPECT_EQ(m.bannerNetworkType, c.banner);
    EXPECT_EQ(m.interstitialNetworkType, c.interstitial);
    EXPECT_EQ(m.rewardedNetworkType, c.rewarded);
    EXPECT_EQ(m.appOpenNetworkType, c.appOpen);
    EXPECT_EQ(m.bannerType, c.bannerType);
    EXPECT_EQ(m.internetConnectivityState, c.connectivity);
    // The pointer itself is compared: the manager keeps the client it was given, or null when
    // there was none.
    EXPECT_EQ(m.FirebaseRemoteConfigObject, config);
    EXPECT_EQ(Lines("AdsManager : remote value ").size(), c.warnings);
    EXPECT_TRUE(m.isAllAdsProviderAdded()) << "advertising starts whatever the values";
}

// MixedKeys leaves out appOpen, which therefore keeps Admob, and its value 7 leaves rewarded on
// Admob without a warning. The banner type behaves differently from the other fields: it starts as
// Adaptive and falls back to Banner when the configuration or a readable adaptiveBanner value is
// missing. In the last case fast, 2.5, maybe and sometimes are the four values that cause
// warnings, and the formats and the connectivity switch keep their starting values.
INSTANTIATE_TEST_SUITE_P(
    Documents, AdsManagerRemoteValuesTest,
    ::testing::Values(
        RemoteValuesCase{{"MixedKeys"},
                         R"({"banner": 1, "interstitial": 0, "reward": 7, "adaptiveBanner": true})",
                         NetworkType::Admob,
                         NetworkType::None,
                         NetworkType::Admob,
                         NetworkType::Admob,
                         BannerType::Adaptive,
                         true,
                         0},
        RemoteValuesCase{{"NoConfiguration"},
                         nullptr,
                         NetworkType::None,
                         NetworkType::Admob,
                         NetworkType::Admob,
                         NetworkType::Admob,
                         BannerType::Banner,
                         true,
                         0},
        RemoteValuesCase{{"AllOff"},
                         R"({"banner": 0, "interstitial": 0, "reward": 0, "appOpen": 0,
                             "adaptiveBanner": false, "internetConnectivity": false})",
                         NetworkType::None,
                         NetworkType::None,
                         NetworkType::None,
                         NetworkType::None,
                         BannerType::Banner,
                         false,
                         0},
        RemoteValuesCase{{"AllOn"},
                         R"({"banner": 1, "interstitial": 1, "reward": 1, "appOpen": 1,
                             "adaptiveBanner": true, "internetConnectivity": true})",
                         NetworkType::Admob,
                         NetworkType::Admob,
                         NetworkType::Admob,
                         NetworkType::Admob,
                         BannerType::Adaptive,
                         true,
                         0},
        RemoteValuesCase{{"UnreadableValuesAreIgnored"},
                         R"({"banner": "fast", "reward": 2.5, "adaptiveBanner": "maybe",
                             "internetConnectivity": "sometimes"})",
                         NetworkType::None,
                         NetworkType::Admob,
                         NetworkType::Admob,
                         NetworkType::Admob,
                         BannerType::Banner,
                         true,
                         4}),
    CaseName{});

TEST_F(AdsManagerTest, UpdatesChangeOnlyTheirKeysButAlwaysRewriteTheBannerType) {
    AdsManager& m = MakeManager();
    // An update applies its values but leaves the start of advertising and the stored
    // configuration pointer alone. Both belong to the loaded notification.
    RaiseUpdated(Config(R"({"banner": 1, "adaptiveBanner": true})"));
    EXPECT_EQ(m.bannerNetworkType, NetworkType::Admob);
    EXPECT_EQ(m.bannerType, BannerType::Adaptive);
    EXPECT_FALSE(m.isAllAdsProviderAdded()) << "an update does not start advertising";
    EXPECT_EQ(m.FirebaseRemoteConfigObject, nullptr);

    RemoteConfig* loaded = Config(R"({"interstitial": 1, "adaptiveBanner": true})");
    RaiseLoaded(loaded);
    EXPECT_TRUE(m.isAllAdsProviderAdded());

    // This document has a single key. The banner and interstitial formats keep what earlier
    // documents set, but the banner type goes from Adaptive back to Banner because adaptiveBanner
    // is absent.
    RaiseUpdated(Config(R"({"reward": 1})"));
    EXPECT_EQ(m.bannerType, BannerType::Banner);
    EXPECT_EQ(m.bannerNetworkType, NetworkType::Admob);
    EXPECT_EQ(m.interstitialNetworkType, NetworkType::Admob);
    EXPECT_EQ(m.rewardedNetworkType, NetworkType::Admob);
    EXPECT_EQ(m.appOpenNetworkType, NetworkType::None);
    EXPECT_EQ(m.FirebaseRemoteConfigObject, loaded) << "only a loaded notification keeps it";
}

// ---- Start of advertising ----

TEST_F(AdsManagerTest, TwoLoadedNotificationsRegisterAndInitialiseOneProvider) {
    // With test ads on, the provider writes a recognisable line during Initialize, and counting
    // that line shows how often it ran.
    AdsManager& m = MakeManager([](AdsManager& config) { config.enableAdmobTestAds = true; });
    RaiseLoaded(nullptr);
    RaiseLoaded(nullptr);
    // Longer than the three seconds between two providers, so a second initialisation that had
    // been queued would have run by now.
    Step(10.0);
    EXPECT_EQ(m.gameObject().GetComponents<AdMobAdsProvider>().size(), 1u);
    ASSERT_EQ(m.adsProviders().size(), 1u);
    // The registered entry has to be the component on the manager's own object, not a second
    // instance somewhere else.
    EXPECT_EQ(m.adsProviders()[0].get(), m.gameObject().GetComponent<AdMobAdsProvider>());
    EXPECT_EQ(Lines("<color=red> Test Ads Enabled for Admob</color>").size(), 1u)
        << "Initialize ran once";
}

TEST_F(AdsManagerTest, ProvidersInitialiseOneAfterAnotherThreeSecondsOfRealTimeApart) {
    AdsManager& m = MakeManager([](AdsManager& config) { config.enableAdmobTestAds = true; });
    m.AddAdsProvider(MakeProvider("A"));
    m.AddAdsProvider(MakeProvider("B"));
    // At half speed a wait measured in game time would take twice as long, and the providers would
    // start after 6 and 12 seconds of real time instead of 3 and 6.
    world().setTimeScale(0.5);  // the waits count real time
    // The ad network provider is added during this call, behind A and B, so it comes third.
    m.InitializeAds();
    EXPECT_EQ(journal(), Strings{"A.Initialize"}) << "the first one at once";
    const double start = world().realTime();
    Times initialised;
    while (initialised.size() < 2 && world().realTime() - start < 20) {
        // B leaves its trace in the journal and the ad network provider leaves its in the log.
        // Adding both sizes gives one number that grows whenever either of them initialises.
        const size_t before = journal().size() + Lines("<color=red> Test Ads").size();
        Step(kFrame);
        if (journal().size() + Lines("<color=red> Test Ads").size() > before)
            initialised.push_back(world().realTime() - start);
    }
    EXPECT_EQ(initialised, (Times{3.0, 6.0})) << "B, then the ad network provider";
    EXPECT_EQ(journal(), (Strings{"A.Initialize", "B.Initialize"}));
}

// ---- Consent gate ----

TEST_F(AdsManagerTest, TheConsentDialogueGatesAdvertisingUntilConsentAndNotInTheNextRun) {
    // The same settings serve both runs, so the different outcome after the restart can only come
    // from the stored answer.
    auto consentFirst = [](AdsManager& m) {
        m.userConsent = AdsManager::UserConsent::ShowConsent;
        m.consentDialogue = engine::PrefabRef("Ads/ConsentDialogue");
    };
    // Held as a pointer because the restart replaces the world, and the variable must then point
    // to the manager of the second run.
    AdsManager* m = &MakeManager(consentFirst);
    RaiseLoaded(nullptr);
    EXPECT_EQ(RootsNamed(world(), "ConsentDialogue"), 1) << "a root object";
    EXPECT_FALSE(m->isAllAdsProviderAdded());
    EXPECT_EQ(m->gameObject().GetComponent<AdMobAdsProvider>(), nullptr);

    // The answer does three things in one call: it stores the consent, remembers the age and
    // starts advertising, which adds the provider that was missing a moment ago.
    m->OnConsentUser(true, 21);
    EXPECT_EQ(engine::Prefs::GetInt("consent"), 1);
    EXPECT_EQ(m->GetUserCurrentAge(), 21);
    EXPECT_TRUE(m->isAllAdsProviderAdded());
    EXPECT_NE(m->gameObject().GetComponent<AdMobAdsProvider>(), nullptr);

    // Preferences stay on the device, so the second manager finds the consent and starts
    // advertising without a dialogue. The age lived in the first manager and is back at 0.
    Restart();
    m = &MakeManager(consentFirst);
    RaiseLoaded(nullptr);
    EXPECT_EQ(RootsNamed(world(), "ConsentDialogue"), 0);
    EXPECT_TRUE(m->isAllAdsProviderAdded());
    EXPECT_EQ(m->GetUserCurrentAge(), 0) << "the age is not stored";
}

// After a successful fetch no further notification comes, so an unanswered dialogue must not go
// with the scene that was open when it came up.
TEST_F(AdsManagerTest, TheDialogueStaysUpAcrossSceneLoadsUntilItIsAnswered) {
    AdsManager& m = MakeManager([](AdsManager& config) {
        config.userConsent = AdsManager::UserConsent::ShowConsent;
        config.consentDialogue = engine::PrefabRef("Ads/ConsentDialogue");
    });
    RaiseLoaded(nullptr);
    // While the dialogue waits for an answer, a further notification must neither open another one
    // nor start advertising.
    RaiseLoaded(nullptr);
    EXPECT_EQ(RootsNamed(world(), "ConsentDialogue"), 1) << "no second dialogue over the first";

    // The first round leaves the splash scene and the second replaces the game scene by itself, so
    // the dialogue has to survive both kinds of change.
    for (int load = 0; load < 2; ++load) {
        world().LoadScene(1);
        Step(kFrame);
        ASSERT_EQ(world().activeScene().name(), "Game");
        ASSERT_EQ(RootsNamed(world(), "ConsentDialogue"), 1) << "load " << load;
        EXPECT_TRUE(world().Find("ConsentDialogue")->activeSelf());
    }
    RaiseLoaded(nullptr);
    EXPECT_EQ(RootsNamed(world(), "ConsentDialogue"), 1) << "still the one dialogue";

    // Goes through the button handler on the dialogue instead of calling the manager, which also
    // checks that the two are connected.
    world().Find("ConsentDialogue")->GetComponent<ConsentManager>()->OnConsentButtonPressed();
    EXPECT_EQ(engine::Prefs::GetInt("consent"), 1);
    EXPECT_TRUE(m.isAllAdsProviderAdded());
    // The answered dialogue is deactivated, not destroyed. The extra argument lets the lookup find
    // it although it is inactive.
    EXPECT_FALSE(world().Find("ConsentDialogue", true)->activeSelf());
}

struct ConsentAnswerCase : NamedCase {
    Account account;
    bool consent;
    // Also stands for the age being remembered and advertising being started, since the three go
    // together.
    bool stored;
    bool error;
};

class AdsManagerConsentAnswerTest : public AdsManagerTest,
                                    public ::testing::WithParamInterface<ConsentAnswerCase> {};

// The consent and the account are both required. If either is missing, nothing is stored, the age
// stays 0 and advertising does not start.
TEST_P(AdsManagerConsentAnswerTest, OnlyAConsentWithAnAccountIsStoredAndActedOn) {
    const ConsentAnswerCase& c = GetParam();
    AdsManager& m = MakeManager([&c](AdsManager& config) {
        config.accountName = c.account;
        config.userConsent = AdsManager::UserConsent::ShowConsent;
    });
    m.OnConsentUser(c.consent, 30);
    // HasKey is used because a refusal must leave no entry at all, which a stored 0 would not
    // show.
    EXPECT_EQ(engine::Prefs::HasKey("consent"), c.stored);
    EXPECT_EQ(m.GetUserCurrentAge(), c.stored ? 30 : 0);
    EXPECT_EQ(m.isAllAdsProviderAdded(), c.stored);
    // LevelOf yields an empty optional when no such line was logged, so one comparison covers both
    // the severity and the absence of the message.
    EXPECT_EQ(LevelOf(kNoAccount), c.error ? std::optional(engine::LogLevel::Error) : std::nullopt);
}

// The error appears only for a consent without an account. A refusal without an account stays
// silent, because there is nothing to act on.
INSTANTIATE_TEST_SUITE_P(
    Answers, AdsManagerConsentAnswerTest,
    ::testing::Values(
        ConsentAnswerCase{{"Accepted"}, Account::GooglePlay, true, true, false},
        ConsentAnswerCase{{"Declined"}, Account::GooglePlay, false, false, false},
        ConsentAnswerCase{{"AcceptedWithoutAccount"}, Account::None, true, false, true},
        ConsentAnswerCase{{"DeclinedWithoutAccount"}, Account::None, false, false, false}),
    CaseName{});

// ---- Splash switch ----

class AdsManagerSplashTest : public AdsManagerTest {
  protected:
    // Nine seconds leave room to close an ad before the timer is due. The panel prefab is set
    // because the switch also creates the connectivity panel.
    AdsManager& MakeSwitching(AdsManager::SplashSceneSwitcher mode) {
        return MakeManager([mode](AdsManager& m) {
            m.splashSceneSwitch = mode;
            m.splashSceneSwitchTime = 9;
            m.internetConnectivityPanelPrefab = engine::PrefabRef("Ads/InternetConnectivityPanel");
        });
    }
    // Checks the scene's name and its marker object, so a scene that is open but has no content
    // does not pass.
    bool InGameScene() {
        return world().activeScene().name() == "Game" && world().Find("GameSceneMarker");
    }
};

TEST_F(AdsManagerSplashTest, TheTimerRequestsTheGameSceneNineSecondsAfterCreation) {
    AdsManager& m = MakeSwitching(AdsManager::SplashSceneSwitcher::Enable);
    RaiseLoaded(nullptr);
    // Stops one frame short of the deadline, which pins the switch to nine seconds and not merely
    // to some time before the next check.
    Step(9.0 - kFrame);
    EXPECT_FALSE(InGameScene());
    EXPECT_FALSE(m.isSceneSwitchedForAppOpen);
    // Runs far beyond the deadline, so a timer that fired again would leave a second entry next to
    // 9.0.
    Step(20.0);
    EXPECT_EQ(TimesOf(kNextScene), Times{9.0});
    EXPECT_TRUE(InGameScene());
    EXPECT_TRUE(m.isSceneSwitchedForAppOpen);
    ASSERT_TRUE(m.internetConnectivityPanel());
    EXPECT_EQ(m.internetConnectivityPanel()->transform().parent(), &m.transform())
        << "a child of the manager, so it outlives the scene";
    EXPECT_EQ(m.gameObject().scene(), &world().persistentScene());
}

TEST_F(AdsManagerSplashTest, ClosingTheStartUpAppOpenAdSwitchesAtOnceAndTheTimerNoLongerFires) {
    AdsManager& m = MakeSwitching(AdsManager::SplashSceneSwitcher::Enable);
    RaiseLoaded(nullptr);
    // At six seconds the timer still has three to go. Closing the ad has to make the switch now
    // and also cancel what is left of the wait.
    Step(6.0);
    CloseAppOpenAd(m);
    Step(kFrame);
    EXPECT_TRUE(InGameScene());
    // Carries the clock past the nine second mark. A single entry at 6.0 shows that the timer did
    // not switch a second time.
    Step(10.0);
    EXPECT_EQ(TimesOf(kNextScene), Times{6.0});
}

TEST_F(AdsManagerSplashTest, AnAppOpenAdClosedAfterTheSwitchLeavesTheGameSceneAlone) {
    AdsManager& m = MakeSwitching(AdsManager::SplashSceneSwitcher::Enable);
    RaiseLoaded(nullptr);
    // Ten seconds is past the timer, so the switch has already happened and the first panel
    // exists.
    Step(10.0);
    ASSERT_TRUE(InGameScene());
    // A later fetch attempt's notification adds the hook again; the ad shown on a return to the
    // app then closes mid-run.
    RaiseLoaded(nullptr);
    CloseAppOpenAd(m);
    Step(1.0);
    // The hook ran but found the switch already made. There is still one log line and one panel,
    // and the player is not thrown back to the start of the game scene.
    EXPECT_EQ(Lines(kNextScene).size(), 1u);
    ASSERT_EQ(ChildrenNamed(m.gameObject(), "InternetConnectivityPanel"), 1);
}

TEST_F(AdsManagerSplashTest, WithTheSwitchDisabledTheManagerNeverLeavesTheSplashScene) {
    AdsManager& m = MakeSwitching(AdsManager::SplashSceneSwitcher::Disable);
    RaiseLoaded(nullptr);
    // Both triggers are tried with the switch off: the closing of an ad after two seconds, and
    // then enough time for a nine second timer.
    Step(2.0);
    CloseAppOpenAd(m);
    Step(20.0);
    EXPECT_TRUE(Lines(kNextScene).empty());
    EXPECT_FALSE(InGameScene());
    EXPECT_FALSE(m.isSceneSwitchedForAppOpen);
}

TEST_F(AdsManagerSplashTest,
       ASingleSceneBuildLoadsNothingButSwitchesTheRestAndEachSwitchAddsAPanel) {
    AdsManager& m = MakeSwitching(AdsManager::SplashSceneSwitcher::Disable);
    // With one entry in the list there is no scene at index 1 to load.
    world().SetBuildList({"Splash"});
    // Called directly, LoadScene does not depend on the switch mode and does not check for an
    // earlier switch. Each call logs its line and adds another panel, unlike the hook in the test
    // above.
    m.LoadScene();
    m.LoadScene();
    Step(kFrame);
    EXPECT_EQ(Lines(kNextScene).size(), 2u);
    EXPECT_FALSE(InGameScene());
    // The missing scene is noticed before a load is tried, so the world has no reason to complain
    // about the index.
    EXPECT_TRUE(Lines("Scene with build index").empty());
    EXPECT_TRUE(m.isSceneSwitchedForAppOpen);
    EXPECT_EQ(ChildrenNamed(m.gameObject(), "InternetConnectivityPanel"), 2);
}

// ---- Connectivity ----

struct ConnectivityCase : NamedCase {
    bool state;
    bool online;
    bool shown;
};

class AdsManagerConnectivityTest : public AdsManagerTest,
                                   public ::testing::WithParamInterface<ConnectivityCase> {};

TEST_P(AdsManagerConnectivityTest,
       TheCheckShowsThePanelASecondLaterOnlyWhenOfflineWithTheSwitchOn) {
    const ConnectivityCase& c = GetParam();
    AdsManager& m = MakeManager([&c](AdsManager& config) {
        config.internetConnectivityState = c.state;
        config.internetConnectivityPanelPrefab = engine::PrefabRef("Ads/InternetConnectivityPanel");
    });
    // LoadScene is what creates the panel, so it has to run before the check has something to
    // show.
    m.LoadScene();
    ASSERT_TRUE(m.internetConnectivityPanel());
    // The check can only be seen to work from a hidden panel. This also covers the case in which
    // the panel was closed before and has to come back.
    m.internetConnectivityPanel()->SetActive(false);  // hidden earlier
    engine::App::Get().setInternetReachability(
        c.online ? engine::NetworkReachability::ReachableViaCarrierDataNetwork
                 : engine::NetworkReachability::NotReachable);
    m.CheckInternetConnectionStatus();
    // One frame before the second is over the panel must still be hidden, even when offline. The
    // two frames stepped next end one frame after it.
    Step(1.0 - kFrame);
    EXPECT_FALSE(m.internetConnectivityPanel()->activeSelf());
    Step(2 * kFrame);
    EXPECT_EQ(m.internetConnectivityPanel()->activeSelf(), c.shown);
}

// OffAndOffline shows that the switch decides first: without it, being offline has no effect.
INSTANTIATE_TEST_SUITE_P(States, AdsManagerConnectivityTest,
                         ::testing::Values(ConnectivityCase{{"OnAndOffline"}, true, false, true},
                                           ConnectivityCase{{"OnAndOnline"}, true, true, false},
                                           ConnectivityCase{
                                               {"OffAndOffline"}, false, false, false}),
                         CaseName{});

// ---- Show and check flows ----

// Two fake providers A and B registered in that order, on a manager with a real account.
class AdsManagerFlowTest : public AdsManagerTest {
  protected:
    // The providers are registered without starting advertising, so no Initialize entry precedes
    // the calls that a test compares. A comes before B, and the expected journals rely on that
    // order.
    void SetUp() override {
        AdsManagerTest::SetUp();
        manager_ = &MakeManager([](AdsManager& config) {
            config.noRewardAdPanel = engine::PrefabRef("Ads/NoRewardAdPanel");
        });
        a_ = &MakeProvider("A");
        b_ = &MakeProvider("B");
        manager_->AddAdsProvider(*a_);
        manager_->AddAdsProvider(*b_);
    }
    AdsManager& manager() { return *manager_; }
    FakeAdsProvider& a() { return *a_; }
    FakeAdsProvider& b() { return *b_; }

  private:
    // These pointers do not own anything. The world owns the objects, and the pointers are valid
    // from SetUp until the world goes away.
    AdsManager* manager_ = nullptr;
    FakeAdsProvider* a_ = nullptr;
    FakeAdsProvider* b_ = nullptr;
};

struct GuardCase : NamedCase {
    // Operations without a result are wrapped with a comma expression that yields false, so that
    // all of them fit one signature.
    std::function<bool(AdsManager&)> call;  // the operation's result, false for none
    // Tells whether a refused call also logs the missing account as an error. Some operations
    // refuse without a message.
    bool error;
    Strings journal;  // calls that reach provider A
    bool result;
};

class AdsManagerAccountGuardTest : public AdsManagerFlowTest,
                                   public ::testing::WithParamInterface<GuardCase> {};

TEST_P(AdsManagerAccountGuardTest, WithoutAnAccountGuardedOperationsAskNoProvider) {
    const GuardCase& c = GetParam();
    // Set after SetUp, so the providers are registered and the missing account is the one thing
    // that can stop a call.
    manager().accountName = Account::None;
    b().journal = std::make_shared<Strings>();  // only A's calls are compared
    // Everything is ready on A. An operation that lost its guard would therefore find an ad and
    // leave an entry in the journal, instead of passing because there was nothing to show.
    a().interstitialReady = a().staticInterstitialReady = a().rewardReady = a().bannerLoaded = true;
    ClearLog();
    EXPECT_EQ(c.call(manager()), c.result);
    EXPECT_EQ(journal(), c.journal);
    EXPECT_EQ(Lines(kNoAccount).size(), c.error ? 1u : 0u);
    EXPECT_EQ(LevelOf(kNoAccount), c.error ? std::optional(engine::LogLevel::Error) : std::nullopt);
    // Gives a panel created by the rewarded request one frame to appear before the children are
    // counted.
    Step(kFrame);
    EXPECT_EQ(manager().transform().childCount(), 0) << "no no-reward panel";
}

// The operations fall into three groups. Eight refuse and log the error, the two interstitial
// checks answer false in silence, and LoadBannerAd and CheckBannerIsAvailable ignore the account
// and reach the provider. The null argument in those two means that no provider is left out.
INSTANTIATE_TEST_SUITE_P(
    Operations, AdsManagerAccountGuardTest,
    ::testing::Values(
        GuardCase{
            {"ShowBanner"}, [](AdsManager& m) { return m.ShowBanner(), false; }, true, {}, false},
        GuardCase{
            {"HideBanner"}, [](AdsManager& m) { return m.HideBanner(), false; }, true, {}, false},
        GuardCase{{"ShowHideBanner"},
                  [](AdsManager& m) { return m.ShowHideBanner(), false; },
                  true,
                  {},
                  false},
        GuardCase{{"DestroyBanner"},
                  [](AdsManager& m) { return m.DestroyBanner(), false; },
                  true,
                  {},
                  false},
        GuardCase{{"ShowInterstitial"},
                  [](AdsManager& m) { return m.ShowInterstitial(), false; },
                  true,
                  {},
                  false},
        GuardCase{{"ShowStaticInterstitial"},
                  [](AdsManager& m) { return m.ShowStaticInterstitial(), false; },
                  true,
                  {},
                  false},
        GuardCase{{"ShowRewardAd"},
                  [](AdsManager& m) { return m.ShowRewardAd(), false; },
                  true,
                  {},
                  false},
        GuardCase{{"CheckRewardIsAvailable"},
                  [](AdsManager& m) { return m.CheckRewardIsAvailable(); },
                  true,
                  {},
                  false},
        GuardCase{{"CheckInterstitialIsAvailable"},
                  [](AdsManager& m) { return m.CheckInterstitialIsAvailable(); },
                  false,
                  {},
                  false},
        GuardCase{{"CheckStaticInterstitialIsAvailable"},
                  [](AdsManager& m) { return m.CheckStaticInterstitialIsAvailable(); },
                  false,
                  {},
                  false},
        GuardCase{{"LoadBannerAdIsNotGuarded"},
                  [](AdsManager& m) { return m.LoadBannerAd(nullptr), false; },
                  false,
                  {"A.LoadBannerAD"},
                  false},
        GuardCase{{"CheckBannerIsAvailableIsNotGuarded"},
                  [](AdsManager& m) { return m.CheckBannerIsAvailable(nullptr); },
                  false,
                  {"A.CheckBannerIsAvailable"},
                  true}),
    CaseName{});

struct FormatCase : NamedCase {
    // These are plain function pointers, so the lambdas in the cases below must not capture
    // anything.
    void (*setReady)(FakeAdsProvider&);
    void (*show)(AdsManager&, const Recorder&);
    bool (*check)(AdsManager&);
    // Both names are given without the provider, since the tests put A. or B. in front of them.
    std::string checkCall;
    std::string showCall;
};

class AdsManagerFirstAvailableTest : public AdsManagerFlowTest,
                                     public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AdsManagerFirstAvailableTest, OnlyTheFirstProviderWithAnAdReadyShowsIt) {
    const FormatCase& c = GetParam();
    // Only B is ready, so the manager has to ask A, go on to B and show there. For the
    // interstitial the journal reads A.CheckInterstitialIsAvailable,
    // B.CheckInterstitialIsAvailable, B.ShowInterstitialAd.
    c.setReady(b());
    EXPECT_TRUE(c.check(manager()));
    // Drops the entries made by the check above, so that the comparison covers the show alone.
    ClearJournal();
    const Recorder caller;
    c.show(manager(), caller);
    EXPECT_EQ(journal(), (Strings{"A." + c.checkCall, "B." + c.checkCall, "B." + c.showCall}));
    EXPECT_FALSE(a().onComplete);
    // Calling an empty std::function throws, so the test stops here if the callbacks did not
    // arrive.
    ASSERT_TRUE(b().onComplete && b().onFailed);
    // Playing the end of the ad on the provider must reach the caller's recorder, which shows that
    // the callbacks were passed on to the right slots.
    b().onComplete("done");
    b().onFailed("failed");
    EXPECT_EQ(*caller.complete, Strings{"done"}) << "the caller's own callbacks";
    EXPECT_EQ(*caller.failed, Strings{"failed"});
}

// The search ends at the first provider that says yes, so B appears neither with a check nor with
// a show.
TEST_P(AdsManagerFirstAvailableTest, WithBothReadyTheSecondIsNotEvenAsked) {
    const FormatCase& c = GetParam();
    c.setReady(a());
    c.setReady(b());
    c.show(manager(), Recorder{});
    EXPECT_EQ(journal(), (Strings{"A." + c.checkCall, "A." + c.showCall}));
}

// A negative answer is given only after each registered provider has been asked once, in order.
TEST_P(AdsManagerFirstAvailableTest, WithNothingReadyTheCheckIsFalse) {
    EXPECT_FALSE(GetParam().check(manager()));
    EXPECT_EQ(journal(), (Strings{"A." + GetParam().checkCall, "B." + GetParam().checkCall}));
}

// Each format runs through the three tests above, which makes nine tests. A format differs in its
// flag, its two manager calls and the two names expected in the journal.
INSTANTIATE_TEST_SUITE_P(
    Formats, AdsManagerFirstAvailableTest,
    ::testing::Values(FormatCase{{"Interstitial"},
                                 [](FakeAdsProvider& p) { p.interstitialReady = true; },
                                 [](AdsManager& m, const Recorder& r) {
                                     m.ShowInterstitial(r.onComplete(), r.onSkipped(),
                                                        r.onFailed());
                                 },
                                 [](AdsManager& m) { return m.CheckInterstitialIsAvailable(); },
                                 "CheckInterstitialIsAvailable",
                                 "ShowInterstitialAd"},
                      FormatCase{
                          {"StaticInterstitial"},
                          [](FakeAdsProvider& p) { p.staticInterstitialReady = true; },
                          [](AdsManager& m, const Recorder& r) {
                              m.ShowStaticInterstitial(r.onComplete(), r.onSkipped(), r.onFailed());
                          },
                          [](AdsManager& m) { return m.CheckStaticInterstitialIsAvailable(); },
                          "CheckStaticInterstitialIsAvailable",
                          "ShowStaticInterstitialAd"},
                      FormatCase{{"Rewarded"},
                                 [](FakeAdsProvider& p) { p.rewardReady = true; },
                                 [](AdsManager& m, const Recorder& r) {
                                     m.ShowRewardAd(r.onComplete(), r.onSkipped(), r.onFailed());
                                 },
                                 [](AdsManager& m) { return m.CheckRewardIsAvailable(); },
                                 "CheckRewardIsAvailable",
                                 "ShowRewardedAd"}),
    CaseName{});

TEST_F(AdsManagerFlowTest,
       ARewardedRequestWithNothingReadyShowsTheNoRewardPanelForOneAndAHalfSeconds) {
    const Recorder caller;
    manager().ShowRewardAd(caller.onComplete(), caller.onSkipped(), caller.onFailed());
    EXPECT_EQ(ChildrenNamed(manager().gameObject(), "NoRewardAdPanel"), 1);
    // One frame before 1.5 seconds the panel must still be there, and the next frame has to remove
    // it.
    Step(1.5 - kFrame);
    EXPECT_EQ(ChildrenNamed(manager().gameObject(), "NoRewardAdPanel"), 1);
    Step(kFrame);
    EXPECT_EQ(manager().transform().childCount(), 0);
    // None of the caller's callbacks runs when there is no ad. A caller that waits for one of them
    // gets no answer from this path.
    EXPECT_TRUE(caller.empty());
}

TEST_F(AdsManagerFlowTest, AnInterstitialRequestWithNothingReadyDoesNothingAtAll) {
    const Recorder caller;
    // Clears what the setup logged, so the check below can demand an empty log.
    ClearLog();
    manager().ShowInterstitial(caller.onComplete(), caller.onSkipped(), caller.onFailed());
    manager().ShowStaticInterstitial(caller.onComplete(), caller.onSkipped(), caller.onFailed());
    // Longer than the 1.5 seconds for which the rewarded request shows its panel, so a delayed
    // reaction would be seen as well.
    Step(2.0);
    EXPECT_TRUE(engine::Log::Captured().empty());
    EXPECT_EQ(manager().transform().childCount(), 0);
    EXPECT_TRUE(caller.empty());
}

// No provider is registered yet, so there is nobody to ask. The checks have to cope with the empty
// list, and the rewarded request treats it like providers without an ad.
TEST_F(AdsManagerTest, BeforeAdvertisingStartsEveryCheckIsFalseAndARewardedRequestShowsThePanel) {
    AdsManager& m = MakeManager([](AdsManager& config) {
        config.noRewardAdPanel = engine::PrefabRef("Ads/NoRewardAdPanel");
    });
    EXPECT_FALSE(m.CheckInterstitialIsAvailable());
    EXPECT_FALSE(m.CheckStaticInterstitialIsAvailable());
    EXPECT_FALSE(m.CheckRewardIsAvailable());
    EXPECT_FALSE(m.CheckBannerIsAvailable(nullptr));
    m.ShowRewardAd();
    EXPECT_EQ(ChildrenNamed(m.gameObject(), "NoRewardAdPanel"), 1);
}

struct RectWidgetCase : NamedCase {
    // Whether a scene object with the rectangle component exists. Its mere presence decides if
    // ShowBanner also asks for the rectangle.
    bool widget;
};

class AdsManagerBannerBroadcastTest : public AdsManagerFlowTest,
                                      public ::testing::WithParamInterface<RectWidgetCase> {};

TEST_P(AdsManagerBannerBroadcastTest, ShowBannerReachesEveryProviderThenTheRectangleIfAWidgetIsOn) {
    // The rectangle goes to the ad network provider on the manager's own object.
    manager().gameObject().AddComponent<AdMobAdsProvider>();
    if (GetParam().widget) engine::GameObject::Create("RectSlot")->AddComponent<AdmobRectBanner>();
    // Starts the capture afresh, because the whole log is compared and lines from the setup would
    // count.
    ClearLog();
    manager().ShowBanner();
    // The ad network provider was put on the object but not registered, so the broadcast goes to A
    // and B alone.
    EXPECT_EQ(journal(), (Strings{"A.ShowBannerAd", "B.ShowBannerAd"}));
    Strings lines;
    // Comparing all lines in order checks two things at once: the rectangle comes after both
    // providers, and without a widget no rectangle line appears at all.
    for (const engine::LogLine& line : engine::Log::Captured())
        lines.push_back(line.text);
    // Each line ends with the object's name followed by the component type in brackets.
    Strings expected{"AdsManager : Showing Banner Ad... A (FakeAdsProvider)",
                     "AdsManager : Showing Banner Ad... B (FakeAdsProvider)"};
    if (GetParam().widget) expected.push_back("Loading Rect banner ad.");
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Widgets, AdsManagerBannerBroadcastTest,
                         ::testing::Values(RectWidgetCase{{"WithRectWidget"}, true},
                                           RectWidgetCase{{"WithoutRectWidget"}, false}),
                         CaseName{});

// Each operation reaches both providers before the next one begins. The destroy message is written
// once for the whole broadcast and not once for each provider.
TEST_F(AdsManagerFlowTest, HideShowAgainAndDestroyAreBroadcast) {
    manager().HideBanner();
    manager().ShowHideBanner();
    manager().DestroyBanner();
    EXPECT_EQ(journal(), (Strings{"A.HideBanner", "B.HideBanner", "A.ShowHideBanner",
                                  "B.ShowHideBanner", "A.DestroyBanner", "B.DestroyBanner"}));
    EXPECT_EQ(Lines("Destroy Banner"), Strings{"Destroy Banner"});
}

struct LoadBannerCase : NamedCase {
    AdsManager::BannerInitState state;
    Strings journal;
};

class AdsManagerLoadBannerTest : public AdsManagerFlowTest,
                                 public ::testing::WithParamInterface<LoadBannerCase> {};

// The argument names the provider to leave out, not the one to load. B gets the request in
// automatic mode only, while the line about the discarded banner is written in all three modes.
TEST_P(AdsManagerLoadBannerTest, TheNamedProviderIsLeftOutAndTheOthersLoadOnlyWhenAutomatic) {
    manager().bannerInitState = GetParam().state;
    manager().LoadBannerAd(&a());
    EXPECT_EQ(journal(), GetParam().journal);
    EXPECT_EQ(Lines("discarding the banner for  : "),
              Strings{"discarding the banner for  : A (FakeAdsProvider)"});
}

INSTANTIATE_TEST_SUITE_P(
    States, AdsManagerLoadBannerTest,
    ::testing::Values(LoadBannerCase{{"Automatic"},
                                     AdsManager::BannerInitState::AutoInitialize,
                                     {"B.LoadBannerAD"}},
                      LoadBannerCase{{"Manual"}, AdsManager::BannerInitState::ManualInitialize, {}},
                      LoadBannerCase{{"Disabled"}, AdsManager::BannerInitState::Disable, {}}),
    CaseName{});

struct BannerAvailableCase : NamedCase {
    bool aLoaded, bLoaded;
    // When set, A is passed as the provider to ignore. Otherwise the argument is null and both
    // take part.
    bool leaveOutA;
    bool available;
    Strings journal;
};

class AdsManagerBannerAvailableTest : public AdsManagerFlowTest,
                                      public ::testing::WithParamInterface<BannerAvailableCase> {};

// The provider left out is not even asked, so its loaded banner cannot count. The search stops at
// the first loaded banner among the rest.
TEST_P(AdsManagerBannerAvailableTest, AnyProviderButTheOneLeftOutCounts) {
    const BannerAvailableCase& c = GetParam();
    a().bannerLoaded = c.aLoaded;
    b().bannerLoaded = c.bLoaded;
    EXPECT_EQ(manager().CheckBannerIsAvailable(c.leaveOutA ? &a() : nullptr), c.available);
    EXPECT_EQ(journal(), c.journal);
}

// In NoneLeftOut both banners are loaded, but A's answer settles it and B has no entry. NoneLoaded
// has to ask both before it can say false.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsManagerBannerAvailableTest,
    ::testing::Values(
        BannerAvailableCase{
            {"OnlyTheLeftOutOneLoaded"}, true, false, true, false, {"B.CheckBannerIsAvailable"}},
        BannerAvailableCase{
            {"AnotherLoaded"}, false, true, true, true, {"B.CheckBannerIsAvailable"}},
        BannerAvailableCase{{"NoneLeftOut"}, true, true, false, true, {"A.CheckBannerIsAvailable"}},
        BannerAvailableCase{{"NoneLoaded"},
                            false,
                            false,
                            false,
                            false,
                            {"A.CheckBannerIsAvailable", "B.CheckBannerIsAvailable"}}),
    CaseName{});

struct BannerEdgeCase : NamedCase {
    // A pointer to a member function of the manager, so one test body serves both edges.
    void (AdsManager::*move)();
    AdsManager::BannerPlacement placement;
};

class AdsManagerBannerEdgeTest : public AdsManagerFlowTest,
                                 public ::testing::WithParamInterface<BannerEdgeCase> {};

TEST_P(AdsManagerBannerEdgeTest, MovingTheBannerDestroysItThenShowsItAtTheNewEdge) {
    // The banner starts at the opposite edge, so the check on the placement cannot pass without a
    // change. The Top case, for example, begins at Bottom.
    manager().bannerPlacement = GetParam().placement == AdsManager::BannerPlacement::Top
                                    ? AdsManager::BannerPlacement::Bottom
                                    : AdsManager::BannerPlacement::Top;
    ClearLog();
    (manager().*GetParam().move)();
    EXPECT_EQ(manager().bannerPlacement, GetParam().placement);
    // Both providers destroy their banner before either shows one again. A view gets its position
    // when it is created, so merely showing the old one would keep it at the old edge.
    EXPECT_EQ(journal(),
              (Strings{"A.DestroyBanner", "B.DestroyBanner", "A.ShowBannerAd", "B.ShowBannerAd"}));
    EXPECT_EQ(engine::Log::Captured().at(0).text, "Destroy Banner");
}

INSTANTIATE_TEST_SUITE_P(Edges, AdsManagerBannerEdgeTest,
                         ::testing::Values(BannerEdgeCase{{"Top"},
                                                          &AdsManager::ShowBannerAtTop,
                                                          AdsManager::BannerPlacement::Top},
                                           BannerEdgeCase{{"Bottom"},
                                                          &AdsManager::ShowBannerAtBottom,
                                                          AdsManager::BannerPlacement::Bottom}),
                         CaseName{});

TEST_F(AdsManagerTest, TheRectangleBannerFollowsTheManagerButHidesOnlyWhileItsObjectIsActive) {
    AdsManager& m = MakeManager([](AdsManager& config) {
        config.admobAdPlacement = AdsManager::AdmobAdPlacements::AllPlacements;
        config.admobRectBannerID = "rect-0";
    });
    // Rectangle requests go to the ad network provider on the manager's own object, which is why
    // it is added here by hand and initialised directly.
    auto* provider = m.gameObject().AddComponent<AdMobAdsProvider>();
    provider->Initialize();
    ASSERT_TRUE(StepUntil("Google Mobile Ads initialization complete."));
    // Finds the rectangle by its id among the network's views and answers false when there is
    // none. Visible alone is not enough: the view must also hold a loaded ad.
    auto rectVisible = [&] {
        for (const auto& view : network().bannerViews()) {
            if (provider->rectBannerView() && view.id == provider->rectBannerView()->id())
                return view.visible && view.loaded;
        }
        return false;
    };
    m.ShowRectBanner();  // loads it
    Step(kLatency + kFrame);
    m.ShowRectBanner();
    ASSERT_TRUE(rectVisible());

    // Hiding depends on the manager's object being active. The same call is made twice, first
    // inactive and then active, so the object's state is the only difference between the two
    // results.
    m.gameObject().SetActive(false);
    m.HideRectBanner();
    EXPECT_TRUE(rectVisible()) << "an inactive manager does not hide it";
    m.gameObject().SetActive(true);
    m.HideRectBanner();
    EXPECT_FALSE(rectVisible());
}

TEST_F(AdsManagerTest, ASecondManagerRemovesItsWholeObject) {
    AdsManager& first = MakeManager();
    // The returned reference is dropped on purpose, because the object behind it is removed and
    // must not be used.
    MakeManager();
    // The frame lets the removal take effect before the objects are counted.
    Step(kFrame);
    EXPECT_EQ(AdsManager::Instance.get(), &first);
    EXPECT_EQ(world().FindByName("AdsManager"), &first.gameObject());
    int managers = 0;
    // Both objects were created with the same name, so a second one left behind without its
    // component would still be counted here.
    world().ForEachRoot([&](engine::GameObject& o) { managers += o.name() == "AdsManager"; });
    EXPECT_EQ(managers, 1);
}

}  // namespace
}  // namespace game::testing
