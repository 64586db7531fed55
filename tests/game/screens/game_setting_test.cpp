/*
 * Runs the settings panel in both of its forms, sliders and button pictures, and checks what each
 * tap does to the feedback state, the stored preferences, the audio mixer and the widget itself. A
 * test first writes preferences, then starts the feedback state, which applies them in its first
 * frame, then builds a hidden panel and shows it, because showing makes the panel read the
 * switches and work out its links. In the stored numbers 1 means off and 2 means on, and a missing
 * key counts as on. Two further tests use the shipped template and the shipped game scene.
 */
#include "game/screens/game_setting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio/audio_mixer.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "screen_fixture.h"

namespace {

using game::GameSetting;
using game::GameSfxController;
using State = GameSfxController::GameSfxState;

// One of the three switches, as a test reaches it.
struct SwitchCase {
    const char* name;
    // Serves as the preference key and, for music and sound, as the mixer parameter as well.
    const char* key;
    // Pointers to members, so one test body can read the state, call the handler and inspect the
    // widget of whichever switch the parameter selects.
    State GameSfxController::*state;
    void (GameSetting::*sliderToggle)();
    void (GameSetting::*buttonToggle)();
    engine::Ref<engine::Slider> GameSetting::*slider;
    engine::Ref<engine::Image> GameSetting::*button;
};

// The order matters: tests pick a switch by index, with 0 for music, 1 for sound and 2 for
// vibration.
const SwitchCase Switches[] = {
    {"Music", "Music", &GameSfxController::gameMusicSfx, &GameSetting::OnMusicSliderValueChange,
     &GameSetting::OnMusicButtonValueChange, &GameSetting::musicSlider, &GameSetting::musicButton},
    {"Sound", "Sound", &GameSfxController::gameSoundSfx, &GameSetting::OnSoundSliderValueChange,
     &GameSetting::OnSoundButtonValueChange, &GameSetting::soundSlider, &GameSetting::soundButton},
    {"Vibration", "Vibration", &GameSfxController::gameVibration,
     &GameSetting::OnVibrationSliderValueChange, &GameSetting::OnVibrationButtonValueChange,
     &GameSetting::vibrationSlider, &GameSetting::vibrationButton},
};

// A panel built in code, holding both forms' widgets, hidden until a test shows it.
class GameSettingTest : public test::ScreenFixture {
  protected:
    GameSetting* MakePanel(GameSetting::GameSettingType type) {
        engine::GameObject* panel = engine::GameObject::Create("SettingsPanel");
        // Hidden before the component is added, so the panel does not read its form, widgets or
        // pictures until they have been filled in below and a test shows it.
        panel->SetActive(false);
        auto* setting = panel->AddComponent<GameSetting>();
        setting->gameSettingType = type;
        // The panel that HideSettingPanel closes is the object carrying the component itself,
        // which is why tests can check closing through gameObject().
        setting->settingPanel = panel;
        for (const SwitchCase& s : Switches) {
            setting->*(s.slider) =
                engine::GameObject::Create(std::string(s.name) + "Slider", &panel->transform())
                    ->AddComponent<engine::Slider>();
            setting->*(s.button) =
                engine::GameObject::Create(std::string(s.name) + "Button", &panel->transform())
                    ->AddComponent<engine::Image>();
        }
        // Each picture name is On/ or Off/ followed by the switch name, which lets the
        // parameterised test build the expected name instead of listing it.
        setting->musicButtonOn = "On/Music";
        setting->musicButtonOff = "Off/Music";
        setting->soundButtonOn = "On/Sound";
        setting->soundButtonOff = "Off/Sound";
        setting->vibrationButtonOn = "On/Vibration";
        setting->vibrationButtonOff = "Off/Vibration";
        return setting;
    }
    // Activation triggers the refresh. To refresh a panel that is already open, a test has to
    // deactivate it first and then call this again.
    static void Show(GameSetting& setting) { setting.gameObject().SetActive(true); }
    static float SliderOf(const GameSetting& setting, const SwitchCase& s) {
        return (setting.*(s.slider))->value();
    }
    static std::string PictureOf(const GameSetting& setting, const SwitchCase& s) {
        return (setting.*(s.button))->sprite();
    }
    // Needs sfx_, so call it after StartFeedback. An unknown parameter gives 999, which matches
    // neither 0 dB for on nor -80 dB for off, so the comparison fails instead of passing by
    // accident.
    float Mixer(const char* parameter) const {
        return sfx_->audioMixer->GetFloat(parameter).value_or(999.f);
    }

    void SetUp() override {
        ScreenFixture::SetUp();
        engine::App::Get().setApplicationIdentifier("com.curbside.game");
    }

    // Set by each test rather than in SetUp, because the preferences a test needs have to be
    // stored before the feedback state runs its first frame.
    GameSfxController* sfx_ = nullptr;
};

TEST_F(GameSettingTest, ShowingTheSliderFormReadsTheSwitches) {
    engine::Prefs::SetInt("Music", 1);
    sfx_ = StartFeedback();
    GameSetting* setting = MakePanel(GameSetting::GameSettingType::SliderType);
    // Half is neither the on nor the off position, so the 0 and 1 found afterwards must come from
    // the refresh and not from what the sliders held before.
    for (const SwitchCase& s : Switches)
        (setting->*(s.slider))->setValue(0.5f);
    Show(*setting);
    // Music was stored as 1, so its slider drops to 0, while the two keys with nothing stored
    // count as on and give 1.
    EXPECT_EQ(SliderOf(*setting, Switches[0]), 0.f);
    EXPECT_EQ(SliderOf(*setting, Switches[1]), 1.f);
    EXPECT_EQ(SliderOf(*setting, Switches[2]), 1.f);

    // A tap turns music on: 0 dB, stored 2, slider at 1.
    setting->OnMusicSliderValueChange();
    EXPECT_EQ(sfx_->gameMusicSfx, State::UnPause);
    EXPECT_EQ(Mixer("Music"), 0.f);
    EXPECT_EQ(Stored("Music"), 2);
    EXPECT_EQ(SliderOf(*setting, Switches[0]), 1.f);
}

TEST_F(GameSettingTest, ShowingTheButtonFormPicksThePictures) {
    engine::Prefs::SetInt("Sound", 1);
    engine::Prefs::SetInt("Vibration", 1);
    sfx_ = StartFeedback();
    GameSetting* setting = MakePanel(GameSetting::GameSettingType::ButtonType);
    Show(*setting);
    EXPECT_EQ(PictureOf(*setting, Switches[0]), "On/Music");
    EXPECT_EQ(PictureOf(*setting, Switches[1]), "Off/Sound");
    EXPECT_EQ(PictureOf(*setting, Switches[2]), "Off/Vibration");
}

// Each switch, in each form: off goes on, on goes off, and the decision of the slider form
// comes from the slider's own position.
struct ToggleCase {
    const char* label;
    GameSetting::GameSettingType form;
    int stored;          // before the feedback state starts; 0 = nothing stored (on)
    float sliderBefore;  // slider form: where the player left the slider after showing
    // Expected switch state, and through its numeric value also the expected preference: Pause is
    // stored as 1 and UnPause as 2.
    State after;

    friend void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.label; }
};

class GameSettingToggleTest : public GameSettingTest,
                              public ::testing::WithParamInterface<std::tuple<ToggleCase, int>> {};

TEST_P(GameSettingToggleTest, TapFlipsTheSwitch) {
    const auto& [c, which] = GetParam();
    const SwitchCase& s = Switches[which];
    // A 0 skips the write so that the key is truly absent, which is a different input from a
    // stored 0.
    if (c.stored) engine::Prefs::SetInt(s.key, c.stored);
    sfx_ = StartFeedback();
    GameSetting* setting = MakePanel(c.form);
    Show(*setting);
    const bool slider = c.form == GameSetting::GameSettingType::SliderType;
    // Has to follow Show, which sets the slider from the stored switch and would overwrite this
    // position. For example, SliderAtHalfCountsAsOn stores 1, so showing gives 0; the slider is
    // then moved to 0.5, the handler takes that as on and switches to Pause, and the slider ends
    // at 0 with 1 still stored.
    if (slider) (setting->*(s.slider))->setValue(c.sliderBefore);

    (setting->*(slider ? s.sliderToggle : s.buttonToggle))();

    const bool on = c.after == State::UnPause;
    EXPECT_EQ(sfx_->*(s.state), c.after);
    EXPECT_EQ(Stored(s.key), static_cast<int>(c.after));
    if (slider)
        EXPECT_EQ(SliderOf(*setting, s), on ? 1.f : 0.f);
    else
        EXPECT_EQ(PictureOf(*setting, s), std::string(on ? "On/" : "Off/") + s.name);
    if (std::string(s.name) == "Vibration")
        EXPECT_EQ(sfx_->vibrationStatus(), on);
    else
        EXPECT_EQ(Mixer(s.key), on ? 0.f : -80.f);
}

const ToggleCase ToggleCases[] = {
    {"SliderOnGoesOff", GameSetting::GameSettingType::SliderType, 0, 1.f, State::Pause},
    {"SliderOffGoesOn", GameSetting::GameSettingType::SliderType, 1, 0.f, State::UnPause},
    // Anything above 0 counts as on, whatever the stored switch says.
    {"SliderAtHalfCountsAsOn", GameSetting::GameSettingType::SliderType, 1, 0.5f, State::Pause},
    {"SliderAtZeroCountsAsOff", GameSetting::GameSettingType::SliderType, 2, 0.f, State::UnPause},
    {"ButtonOnGoesOff", GameSetting::GameSettingType::ButtonType, 0, 0.f, State::Pause},
    // A stored value other than 1 reads as on, so the tap turns it off.
    {"ButtonOddValueGoesOff", GameSetting::GameSettingType::ButtonType, 5, 0.f, State::Pause},
    {"ButtonOffGoesOn", GameSetting::GameSettingType::ButtonType, 1, 0.f, State::UnPause},
};

INSTANTIATE_TEST_SUITE_P(Switches, GameSettingToggleTest,
                         ::testing::Combine(::testing::ValuesIn(ToggleCases),
                                            ::testing::Values(0, 1, 2)),
                         [](const auto& caseInfo) {
                             // GoogleTest requires these names to be unique and made of letters,
                             // digits and underscores. Joining label and switch name gives both,
                             // as in SliderOnGoesOffMusic.
                             return std::string(std::get<0>(caseInfo.param).label) +
                                    Switches[std::get<1>(caseInfo.param)].name;
                         });

TEST_F(GameSettingTest, TwoTapsComeBackWhereTheyStarted) {
    sfx_ = StartFeedback();
    GameSetting* setting = MakePanel(GameSetting::GameSettingType::ButtonType);
    Show(*setting);
    setting->OnSoundButtonValueChange();
    setting->OnSoundButtonValueChange();
    EXPECT_EQ(sfx_->gameSoundSfx, State::UnPause);
    // The switch is back to on, yet the preference differs from the start: the key was absent, the
    // first tap stored 1 and the second stored 2.
    EXPECT_EQ(Stored("Sound"), 2);
    EXPECT_EQ(Mixer("Sound"), 0.f);
    EXPECT_EQ(PictureOf(*setting, Switches[1]), "On/Sound");
}

struct AccountCase {
    const char* label;
    GameSetting::MoreGameAccount account;
    const char* moreGames;
    const char* privacy;

    friend void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.label; }
};

class GameSettingLinksTest : public GameSettingTest,
                             public ::testing::WithParamInterface<AccountCase> {};

TEST_P(GameSettingLinksTest, LinksFollowTheAccount) {
    const AccountCase& c = GetParam();
    sfx_ = StartFeedback();
    GameSetting* setting = MakePanel(GameSetting::GameSettingType::SliderType);
    setting->moreGameAccount = c.account;
    // Filled in for every account, so the cases with a named account also prove that the custom
    // texts are ignored there.
    setting->customMoreGame = "Our+Own+Studio";
    setting->customPrivacyPolicy = "https://studio.example/privacy?lang=en";
    EXPECT_EQ(setting->moreGameAccountLink(), "") << "empty until the panel is shown";
    EXPECT_EQ(setting->privacyPolicyLink(), "");
    Show(*setting);

    setting->RateUs();
    setting->MoreGameButton();
    setting->PrivacyPolicy();
    EXPECT_EQ(
        engine::App::Get().TakeOpenedLinks(),
        (std::vector<std::string>{"market://details?id=com.curbside.game",
                                  std::string("market://search?q=pub:") + c.moreGames, c.privacy}));
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, GameSettingLinksTest,
    ::testing::Values(AccountCase{"Marlowind", GameSetting::MoreGameAccount::Marlowind, "Marlowind",
                                  "https://www.marlowind.com/privacy-policy"},
                      AccountCase{"Tessaroe", GameSetting::MoreGameAccount::Tessaroe, "Tessaroe",
                                  "https://www.tessaroe.com/privacy-policy"},
                      AccountCase{"Quenvale", GameSetting::MoreGameAccount::Quenvale, "Quenvale",
                                  "https://www.quenvale.com/privacy-policy"},
                      AccountCase{"Custom", GameSetting::MoreGameAccount::Custom, "Our+Own+Studio",
                                  "https://studio.example/privacy?lang=en"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(GameSettingTest, ValuesOutsideTheEnumerationsLeaveStaleSwitchesOrLinks) {
    sfx_ = StartFeedback();
    GameSetting* setting = MakePanel(GameSetting::GameSettingType::SliderType);
    Show(*setting);
    ASSERT_EQ(setting->moreGameAccountLink(), "Marlowind");
    setting->gameObject().SetActive(false);

    // A bad form stops before the links: the account change is not picked up.
    setting->gameSettingType = static_cast<GameSetting::GameSettingType>(7);
    setting->moreGameAccount = GameSetting::MoreGameAccount::Quenvale;
    // Set directly on the feedback state, so the panel has something new to read. Its slider still
    // being at 1 afterwards shows that the bad form skipped the switches as well as the links.
    sfx_->gameMusicSfx = State::Pause;
    Show(*setting);
    EXPECT_EQ(engine::Log::ErrorCount(), 1);
    EXPECT_TRUE(engine::Log::Contains("gameSettingType"));
    EXPECT_EQ(setting->moreGameAccountLink(), "Marlowind");
    EXPECT_EQ(SliderOf(*setting, Switches[0]), 1.f);
    setting->gameObject().SetActive(false);

    // A bad account refreshes the switches and leaves both links.
    setting->gameSettingType = GameSetting::GameSettingType::SliderType;
    setting->moreGameAccount = static_cast<GameSetting::MoreGameAccount>(9);
    Show(*setting);
    EXPECT_EQ(engine::Log::ErrorCount(), 2);
    EXPECT_TRUE(engine::Log::Contains("moreGameAccount"));
    // The form is valid again, so the Pause set earlier now reaches the slider, even though the
    // account is not a known one.
    EXPECT_EQ(SliderOf(*setting, Switches[0]), 0.f);
    EXPECT_EQ(setting->moreGameAccountLink(), "Marlowind");
    EXPECT_EQ(setting->privacyPolicyLink(), "https://www.marlowind.com/privacy-policy");
}

TEST_F(GameSettingTest, ClosingHidesThePanelAndTouchesNoSwitch) {
    engine::Prefs::SetInt("Sound", 1);
    sfx_ = StartFeedback();
    GameSetting* setting = MakePanel(GameSetting::GameSettingType::SliderType);
    Show(*setting);
    (setting->*(Switches[0].slider))->setValue(0.5f);

    setting->HideSettingPanel();
    EXPECT_FALSE(setting->gameObject().activeSelf());
    EXPECT_EQ(sfx_->gameMusicSfx, State::UnPause);
    EXPECT_EQ(sfx_->gameSoundSfx, State::Pause);
    EXPECT_EQ(sfx_->gameVibration, State::UnPause);
    // An optional converts to whether it holds a value, so this asks that neither key was ever
    // written, not that the values are zero.
    EXPECT_FALSE(Stored("Music") || Stored("Vibration"));
    EXPECT_EQ(Stored("Sound"), 1);
    EXPECT_EQ(Mixer("Music"), 0.f);
    EXPECT_EQ(Mixer("Sound"), -80.f);
    // The half position survives, so closing neither takes the slider as an answer nor resets it.
    EXPECT_EQ(SliderOf(*setting, Switches[0]), 0.5f);
}

// The shipped panel, as the player uses it.
TEST_F(GameSettingTest, ShippedPanelWorksByTouch) {
    sfx_ = StartFeedback();
    engine::GameObject* panel = Screen("UI/SettingsPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Complaints(), "");
    EXPECT_FALSE(panel->activeSelf()) << "hidden until the main screen opens it";
    auto* setting = panel->GetComponent<GameSetting>();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->gameSettingType, GameSetting::GameSettingType::SliderType);

    panel->SetActive(true);
    Step();
    for (const SwitchCase& s : Switches)
        EXPECT_EQ(SliderOf(*setting, s), 1.f) << s.name;

    Tap("SettingsPanel/Window/Music/Switch");
    Tap("SettingsPanel/Window/Vibration/Switch");
    EXPECT_EQ(Stored("Music"), 1);
    EXPECT_EQ(Stored("Vibration"), 1);
    EXPECT_FALSE(Stored("Sound"));
    EXPECT_EQ(SliderOf(*setting, Switches[0]), 0.f);
    EXPECT_FALSE(sfx_->vibrationStatus());

    Tap("SettingsPanel/Window/RateUsButton");
    Tap("SettingsPanel/Window/MoreGamesButton");
    Tap("SettingsPanel/Window/PrivacyPolicyButton");
    EXPECT_EQ(engine::App::Get().TakeOpenedLinks(),
              (std::vector<std::string>{"market://details?id=com.curbside.game",
                                        "market://search?q=pub:Marlowind",
                                        "https://www.marlowind.com/privacy-policy"}));

    Tap("SettingsPanel/Window/CloseButton");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Stored("Music"), 1);
    EXPECT_EQ(Complaints(), "");
}

}  // namespace

namespace {

using GameSettingSceneTest = test::ScreenFixture;

// The panel in the shipped game scene, opened from the main screen.
TEST_F(GameSettingSceneTest, SwitchesChangeOnlyByTheirOwnTaps) {
    GameSfxController* sfx = StartFeedback();
    ASSERT_TRUE(LoadGameScene());
    Step(5);
    Tap("MainScreen/SettingRect/SettingsButton");
    engine::GameObject* panel = world_->Find("Canvas/SettingsPanel");
    ASSERT_NE(panel, nullptr);
    // Discards the sounds recorded so far, among them any click from the settings button, so the
    // count further down covers the panel's own buttons.
    Clicks();
    Tap("SettingsPanel/Window/Sound/Switch");
    EXPECT_EQ(Stored("Sound"), 1);
    EXPECT_EQ(sfx->audioMixer->GetFloat("Sound"), -80.f);
    Tap("SettingsPanel/Window/RateUsButton");
    Tap("SettingsPanel/Window/CloseButton");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Stored("Sound"), 1);
    Step();
    EXPECT_EQ(Clicks(), 0) << "the panel's own buttons make no click";

    // Shown again, it reads the switches afresh.
    Tap("MainScreen/SettingRect/SettingsButton");
    auto* setting = panel->GetComponent<GameSetting>();
    EXPECT_EQ(setting->soundSlider->value(), 0.f);
    EXPECT_EQ(setting->musicSlider->value(), 1.f);
    EXPECT_EQ(engine::Log::ErrorCount(), 0) << Complaints();
}

}  // namespace
