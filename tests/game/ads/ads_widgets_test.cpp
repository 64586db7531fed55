/*
 * Drives the ad widgets a player meets (consent dialogue, rewarded unlock button, rectangle
 * banner, connectivity panel, update button) in a ticking test world and checks what shows on
 * screen, what lands in preferences and what is logged. Each test instantiates a shipped prefab or
 * builds an object by hand, then calls the widget, clicks through the UI system or steps frames.
 * The ad manager and the fake providers come from the fixture; the last test leaves the manager
 * out on purpose. Tests that count log lines or requests clear what setup left behind first.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ads_manager_fixture.h"
#include "engine/prefab.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ads/admob_ads_provider.h"
#include "game/ads/admob_rect_banner.h"
#include "game/ads/consent_manager.h"
#include "game/ads/game_update.h"
#include "game/ads/internet_connectivity.h"
#include "game/ads/rewarded_button.h"
#include "game/services/remote_config_manager.h"

namespace game::testing {
namespace {

constexpr const char* kPrivacy = "https://publisher.example/privacy";
constexpr const char* kTerms = "https://publisher.example/terms";

// Gives null when nothing loads from the path, so a test that asserts on the result reports a
// missing prefab as an ordinary failure.
engine::GameObject* Instantiate(const std::string& path) {
    const auto prefab = engine::Resources::Load(path);
    return prefab ? prefab->Instantiate() : nullptr;
}

// ---- Consent dialogue ----

struct SliderCase : NamedCase {
    // The label shows this value as it is, while the age drops the fraction: 17.9 reads "17.9
    // Year(s) old" but counts as 17.
    float value;
    const char* text;
    int age;
    // Follows the raw value, not the whole age: 0.5 gives age 0 and still unlocks the button, and
    // only the exact 0 leaves it locked.
    bool clickable;
};

class ConsentSliderTest : public AdsManagerTest,
                          public ::testing::WithParamInterface<SliderCase> {};

TEST_P(ConsentSliderTest, TheSliderSetsTheLabelTheAgeAndTheButton) {
    const SliderCase& c = GetParam();
    engine::GameObject* dialogue = Instantiate("Ads/ConsentDialogue");
    ASSERT_TRUE(dialogue);
    auto* consent = dialogue->GetComponent<ConsentManager>();
    // These references are wired inside the prefab; checking them here keeps a wiring mistake from
    // becoming a null dereference below.
    ASSERT_TRUE(consent && consent->ageCounter && consent->continueButton);
    consent->OnSliderValueChange(c.value);
    EXPECT_EQ(consent->ageCounter->text(), c.text);
    EXPECT_EQ(consent->userAge(), c.age);
    EXPECT_EQ(consent->continueButton->interactable(), c.clickable);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConsentSliderTest,
    ::testing::Values(SliderCase{{"Zero"}, 0.f, "0 Year(s) old", 0, false},
                      SliderCase{{"Eighteen"}, 18.f, "18 Year(s) old", 18, true},
                      SliderCase{{"NonWhole"}, 17.9f, "17.9 Year(s) old", 17, true},
                      SliderCase{{"BelowOne"}, 0.5f, "0.5 Year(s) old", 0, true}),
    CaseName{});

// A value no slider gives, from wiring or the script driver: the dialogue keeps the last age.
struct NoAgeCase : NamedCase {
    // An engine::Arg instead of a float, so that a case can send text such as "nan" as well as a
    // number through Call.
    engine::Arg value;
};

class ConsentSliderNoAgeTest : public AdsManagerTest,
                               public ::testing::WithParamInterface<NoAgeCase> {};

TEST_P(ConsentSliderNoAgeTest, IsIgnoredWithAWarning) {
    engine::GameObject* dialogue = Instantiate("Ads/ConsentDialogue");
    ASSERT_TRUE(dialogue);
    auto* consent = dialogue->GetComponent<ConsentManager>();
    ASSERT_TRUE(consent && consent->ageCounter && consent->continueButton);
    // An accepted age comes first, so that a refused value can be told from one that resets the
    // dialogue: 18 has to survive in label, age and button.
    consent->Call("OnSliderValueChange", 18.f);
    // Drops what setup and the accepted value logged, so the single warning counted below belongs
    // to the refused value.
    engine::Log::ClearCaptured();
    consent->Call("OnSliderValueChange", GetParam().value);
    EXPECT_EQ(consent->ageCounter->text(), "18 Year(s) old");
    EXPECT_EQ(consent->userAge(), 18);
    EXPECT_TRUE(consent->continueButton->interactable());
    EXPECT_EQ(::test::LinesStartingWith("ConsentManager : slider value ").size(), 1u);
}

// PastInt is 2^31, the first float that no longer fits a 32-bit int, so it sits right on the
// limit; the 1e20 cases lie far beyond it on either side.
INSTANTIATE_TEST_SUITE_P(
    Values, ConsentSliderNoAgeTest,
    ::testing::Values(NoAgeCase{{"NaN"}, std::numeric_limits<float>::quiet_NaN()},
                      NoAgeCase{{"NaNAsText"}, std::string("nan")},
                      NoAgeCase{{"Infinity"}, std::numeric_limits<float>::infinity()},
                      NoAgeCase{{"MinusInfinity"}, -std::numeric_limits<float>::infinity()},
                      NoAgeCase{{"Huge"}, 1e20f}, NoAgeCase{{"HugeBelowZero"}, -1e20f},
                      NoAgeCase{{"PastInt"}, 2147483648.f}),
    CaseName{});

class ConsentDialogueTest : public AdsManagerTest {
  protected:
    // The manager asks for consent; the first loaded notification brings the shipped dialogue.
    AdsManager& ShowDialogue(AdsManager::Account account = AdsManager::Account::GooglePlay) {
        AdsManager& m = MakeManager([account](AdsManager& config) {
            config.accountName = account;
            config.userConsent = AdsManager::UserConsent::ShowConsent;
            config.consentDialogue = engine::PrefabRef("Ads/ConsentDialogue");
            config.privacyPolicyLink = kPrivacy;
            config.termOfUseLink = kTerms;
        });
        // Raised by hand in place of a real fetch, with no payload; the frame stepped after it
        // gives the dialogue time to appear before a test looks for it.
        RemoteConfigManager::FirebaseRemoteConfigLoadedEvent->Raise(nullptr);
        Step(kFrame);
        return m;
    }
    engine::UISystem& ui() { return world().GetSystem<engine::UISystem>(); }
    // The flag lets the lookup reach a hidden object too; the tests still read activeSelf()
    // through it after consent has closed the dialogue.
    engine::GameObject* dialogue() { return world().Find("ConsentDialogue", true); }
    // Needs the dialogue to be up, so call it after ShowDialogue.
    engine::Slider& slider() {
        return *world().Find("ConsentDialogue/Panel/AgeSlider")->GetComponent<engine::Slider>();
    }
};

TEST_F(ConsentDialogueTest, ThePlayerChoosesAnAgeReadsTheLinksAndConsents) {
    AdsManager& m = ShowDialogue();
    ASSERT_TRUE(dialogue());
    const std::string consentButton = "ConsentDialogue/Panel/ConsentButton";
    // Click answers whether the button was reached, not whether it acted, so the missing
    // preference is what proves that age 0 cannot consent.
    EXPECT_TRUE(ui().Click(consentButton)) << "reached, but not clickable at age 0";
    EXPECT_FALSE(engine::Prefs::HasKey("consent"));

    // Set on the slider, not on the handler, so the prefab's wiring from slider to ConsentManager
    // is covered as well.
    slider().setValue(18.f);
    EXPECT_EQ(world().Find("ConsentDialogue/Panel/AgeLabel")->GetComponent<engine::Text>()->text(),
              "18 Year(s) old");
    EXPECT_TRUE(ui().Click("ConsentDialogue/Panel/PrivacyPolicyButton"));
    EXPECT_TRUE(ui().Click("ConsentDialogue/Panel/TermsButton"));
    // Comparing the whole list checks the order too, and that neither button opens a link twice.
    EXPECT_EQ(engine::App::Get().openedLinks(), (Strings{kPrivacy, kTerms}));
    EXPECT_TRUE(dialogue()->activeSelf()) << "the links leave the dialogue open";

    slider().setValue(25.f);
    EXPECT_TRUE(ui().Click(consentButton));
    EXPECT_FALSE(dialogue()->activeSelf());
    EXPECT_EQ(engine::Prefs::GetInt("consent"), 1);
    EXPECT_EQ(m.GetUserCurrentAge(), 25) << "the last slider age";
    EXPECT_TRUE(m.isAllAdsProviderAdded());
}

TEST_F(ConsentDialogueTest, WithoutAnAccountTheButtonStillHidesTheDialogueButStoresNothing) {
    AdsManager& m = ShowDialogue(AdsManager::Account::None);
    // 30 makes the button clickable, so the missing key below is due to the missing account and
    // not to a locked button.
    slider().setValue(30.f);
    EXPECT_TRUE(ui().Click("ConsentDialogue/Panel/ConsentButton"));
    EXPECT_FALSE(dialogue()->activeSelf());
    EXPECT_FALSE(engine::Prefs::HasKey("consent"));
    EXPECT_FALSE(m.isAllAdsProviderAdded());
    EXPECT_EQ(Lines("No Account Selected!").size(), 1u);
}

// ---- Rewarded button ----

class RewardedButtonTest : public AdsManagerTest {
  protected:
    // The preference that carries the unlock across runs: completion stores 1 under it, and the
    // button made after the restart hides because of it.
    static constexpr const char* kKey = "CarUnlocked_7";

    // A manager with one provider whose rewarded ad is always ready.
    FakeAdsProvider& Begin() {
        AdsManager& m = MakeManager();
        FakeAdsProvider& provider = MakeProvider("A");
        provider.rewardReady = true;
        m.AddAdsProvider(provider);
        return provider;
    }
    RewardedButton& MakeButton() {
        engine::GameObject* object = engine::GameObject::Create("UnlockCar");
        // Kept inactive while it is put together, because enabling reads the unlock state: were
        // the object active from the start, that would happen before prefName is set.
        object->SetActive(false);
        object->AddComponent<engine::Button>();
        auto* button = object->AddComponent<RewardedButton>();
        button->prefName = kKey;
        object->SetActive(true);
        return *button;
    }
    // Fires onClick directly and not through the UI system, so it also reaches a hidden button,
    // which the check after the restart depends on.
    static void Click(RewardedButton& button) {
        button.gameObject().GetComponent<engine::Button>()->onClick.Invoke();
    }
    // Counts over the whole journal, so compare with a running total or clear the journal first.
    int Requests() const {
        int n = 0;
        for (const std::string& call : journal())
            n += call == "A.ShowRewardedAd";
        return n;
    }
};

TEST_F(RewardedButtonTest, ACompletedAdUnlocksForGoodAndTheButtonStaysHiddenAfterARestart) {
    // Pointers, because both are aimed at new objects after the restart.
    FakeAdsProvider* provider = &Begin();
    RewardedButton* button = &MakeButton();
    Click(*button);
    EXPECT_EQ(Requests(), 1);
    EXPECT_TRUE(button->gameObject().activeSelf()) << "locked until the ad completes";

    // Hidden and shown again: still one request per click.
    button->gameObject().SetActive(false);
    // If enabling added the click handler again without disabling having removed it, the next
    // click would send two requests and the total would be 3 instead of 2.
    button->gameObject().SetActive(true);
    Click(*button);
    EXPECT_EQ(Requests(), 2);

    ASSERT_TRUE(provider->onComplete);
    // Plays the end of the ad by calling the callback the provider was handed with the show
    // request.
    provider->onComplete("Rewarded Completed");
    EXPECT_EQ(engine::Prefs::GetInt(kKey), 1);
    EXPECT_TRUE(button->isItemUnlocked);
    EXPECT_FALSE(button->gameObject().activeSelf());

    Restart();
    // Starts the count over, so the 0 below speaks for the second run alone.
    ClearJournal();
    provider = &Begin();
    button = &MakeButton();
    EXPECT_TRUE(button->isItemUnlocked);
    EXPECT_FALSE(button->gameObject().activeSelf()) << "hidden on enable";
    Click(*button);
    EXPECT_EQ(Requests(), 0) << "its click never starts a rewarded ad";
}

// ---- Rectangle-banner widget ----

TEST_F(AdsManagerTest, TheRectWidgetRegistersWhileEnabledAndTheLastEnabledWins) {
    AdsManager& m = MakeManager();
    m.gameObject().AddComponent<AdMobAdsProvider>();  // where the rectangle goes
    // Drops what building the manager and its provider logged; the one line counted below then
    // comes from enabling the first widget.
    ClearLog();
    auto* first = engine::GameObject::Create("First")->AddComponent<AdmobRectBanner>();
    EXPECT_EQ(AdmobRectBanner::Instance.get(), first);
    EXPECT_EQ(Lines("Loading Rect banner ad.").size(), 1u) << "enabling shows the rectangle";

    auto* second = engine::GameObject::Create("Second")->AddComponent<AdmobRectBanner>();
    EXPECT_EQ(AdmobRectBanner::Instance.get(), second);
    // The second widget is still enabled and holds the registration, yet disabling the first
    // clears it. Nothing registers again until a widget is enabled anew, as the end of the test
    // does with the second.
    first->gameObject().SetActive(false);
    EXPECT_FALSE(AdmobRectBanner::Instance) << "disabling either clears the registration";
    second->gameObject().SetActive(false);
    EXPECT_FALSE(AdmobRectBanner::Instance);
    second->gameObject().SetActive(true);
    EXPECT_EQ(AdmobRectBanner::Instance.get(), second);
}

// ---- Connectivity panel ----

struct PanelCase : NamedCase {
    // Without a manager `state` is never applied, and the panel goes down even when offline.
    bool manager;
    bool state;
    bool online;
    // True only when all three conditions meet: a manager, its switch on, and no network.
    bool staysUp;
};

class ConnectivityPanelTest : public AdsManagerTest,
                              public ::testing::WithParamInterface<PanelCase> {};

TEST_P(ConnectivityPanelTest, ThePanelHidesItselfOnceItIsNotNeeded) {
    const PanelCase& c = GetParam();
    if (c.manager) MakeManager([&c](AdsManager& m) { m.internetConnectivityState = c.state; });
    engine::App::Get().setInternetReachability(
        c.online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                 : engine::NetworkReachability::NotReachable);
    engine::GameObject* panel = Instantiate("Ads/InternetConnectivityPanel");
    ASSERT_TRUE(panel && panel->GetComponent<InternetConnectivity>());
    Step(kFrame);
    EXPECT_EQ(panel->activeSelf(), c.staysUp) << "in its first active frame";
    // A further second shows that the outcome of the first frame is final while nothing changes,
    // and that the panel which stays up is not merely slow to hide.
    Step(1.0);
    EXPECT_EQ(panel->activeSelf(), c.staysUp);

    // Carrier data this time, where the online case used the local network: either kind counts as
    // being connected. In the cases already hidden, this checks that the panel does not come back.
    engine::App::Get().setInternetReachability(
        engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    Step(kFrame);
    EXPECT_FALSE(panel->activeSelf()) << "the network is back";
}

INSTANTIATE_TEST_SUITE_P(
    States, ConnectivityPanelTest,
    ::testing::Values(PanelCase{{"SwitchOffAndOffline"}, true, false, false, false},
                      PanelCase{{"SwitchOnAndOnline"}, true, true, true, false},
                      PanelCase{{"SwitchOnAndOffline"}, true, true, false, true},
                      PanelCase{{"NoManager"}, false, true, false, false}),
    CaseName{});

// ---- Update button and widgets without a manager ----

TEST_F(AdsManagerTest, TheUpdateButtonOpensThisAppsStorePage) {
    // The store link is built from the running app's identifier, so the test sets one it can
    // recognise.
    engine::App::Get().setApplicationIdentifier("com.curbside.test");
    engine::GameObject::Create("Update")->AddComponent<GameUpdate>()->OnUpdateButtonPressed();
    EXPECT_EQ(engine::App::Get().openedLinks(), Strings{"market://details?id=com.curbside.test"});
}

TEST_F(AdsManagerTest, WidgetsWithoutAnAdManagerLogAndDoNoHarm) {
    engine::GameObject* dialogue = Instantiate("Ads/ConsentDialogue");
    auto* consent = dialogue->GetComponent<ConsentManager>();
    consent->OnSliderValueChange(20.f);
    // Both link addresses are settings of the manager, so without one these two handlers have
    // nothing to open.
    consent->OnPrivacyPolicyButtonClicked();
    consent->OnTermsOfUserButtonClicked();
    consent->OnConsentButtonPressed();
    EXPECT_FALSE(dialogue->activeSelf());
    EXPECT_TRUE(engine::App::Get().openedLinks().empty());

    engine::GameObject* object = engine::GameObject::Create("Unlock");
    object->AddComponent<engine::Button>();
    object->AddComponent<RewardedButton>()->ShowRewardAd();
    auto* rect = engine::GameObject::Create("Rect")->AddComponent<AdmobRectBanner>();
    // Creating the widget ran its enable step, and this runs its disable step, both with no
    // manager to turn to.
    rect->gameObject().SetActive(false);
    Step(kFrame);
    EXPECT_TRUE(object->activeSelf());
    // Four handlers were called above, but only one line with this text is expected.
    EXPECT_EQ(Lines("ConsentManager : no AdsManager").size(), 1u);
    EXPECT_EQ(Lines("RewardedButton : no AdsManager").size(), 1u);
}

}  // namespace
}  // namespace game::testing
