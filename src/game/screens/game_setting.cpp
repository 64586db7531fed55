/*
 * Shows and toggles the music, sound and vibration switches, and opens the rating, more-games and
 * privacy links. Each switch is a table of pointers to members, so one set of functions serves all
 * three, with either sliders or picture buttons as widgets. The states live in GameSfxController:
 * enabling the component copies them to the widgets, and a toggle writes them back through
 * SetState. Enabling also resolves the account links, which the more-games and privacy buttons
 * need.
 */
#include "game/screens/game_setting.h"

#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

ENGINE_ENUM_NAMES(game::GameSetting::GameSettingType,
                  {"SliderType", game::GameSetting::GameSettingType::SliderType},
                  {"ButtonType", game::GameSetting::GameSettingType::ButtonType});
// Custom has no row in FixedAccounts; SetMoreGameButtonData handles it before the table is
// indexed.
ENGINE_ENUM_NAMES(game::GameSetting::MoreGameAccount,
                  {"Marlowind", game::GameSetting::MoreGameAccount::Marlowind},
                  {"Tessaroe", game::GameSetting::MoreGameAccount::Tessaroe},
                  {"Quenvale", game::GameSetting::MoreGameAccount::Quenvale},
                  {"Custom", game::GameSetting::MoreGameAccount::Custom});

namespace game {
namespace {

// storeSearch is the text put after the publisher prefix of a store search; privacyPolicy is a
// complete address, opened as it stands.
struct AccountLinks {
    std::string_view storeSearch;
    std::string_view privacyPolicy;
};

// The fixed accounts, in the order of the enumeration.
constexpr AccountLinks FixedAccounts[] = {
    {"Marlowind", "https://www.marlowind.com/privacy-policy"},
    {"Tessaroe", "https://www.tessaroe.com/privacy-policy"},
    {"Quenvale", "https://www.quenvale.com/privacy-policy"},
};

// For a value of 9 in moreGameAccount the message ends with "(Parameter 'moreGameAccount') Actual
// value was 9." It does not return, so callers need no path for what follows.
[[noreturn]] void OutOfRange(const char* parameter, int32_t value) {
    throw std::out_of_range(std::string("Specified argument was out of the range of valid values. "
                                        "(Parameter '") +
                            parameter + "') Actual value was " + std::to_string(value) + ".");
}

}  // namespace

// The entries go by position: state field, change method, slider, button, on picture, off picture.
// The first two are applied to the GameSfxController instance, the rest to this component.
const GameSetting::Switch GameSetting::Music{
    &GameSfxController::gameMusicSfx, &GameSfxController::ChangeGameMusicState,
    &GameSetting::musicSlider,        &GameSetting::musicButton,
    &GameSetting::musicButtonOn,      &GameSetting::musicButtonOff};
const GameSetting::Switch GameSetting::Sound{
    &GameSfxController::gameSoundSfx, &GameSfxController::ChangeGameSoundState,
    &GameSetting::soundSlider,        &GameSetting::soundButton,
    &GameSetting::soundButtonOn,      &GameSetting::soundButtonOff};
const GameSetting::Switch GameSetting::Vibration{
    &GameSfxController::gameVibration, &GameSfxController::ChangeGameVibrationState,
    &GameSetting::vibrationSlider,     &GameSetting::vibrationButton,
    &GameSetting::vibrationButtonOn,   &GameSetting::vibrationButtonOff};

// The states are read afresh at each enable, so changes made while the panel was hidden show up.
// An unknown gameSettingType throws before the links are resolved.
void GameSetting::OnEnable() {
    switch (gameSettingType) {
        case GameSettingType::ButtonType:
            SetGameSettingButtonValue();
            break;
        case GameSettingType::SliderType:
            SetGameSettingSlidersValue();
            break;
        default:
            OutOfRange("gameSettingType", static_cast<int32_t>(gameSettingType));
    }
    SetMoreGameButtonData();
}

// Without a feedback controller the sliders stay where they are, since there is no state to show.
void GameSetting::SetGameSettingSlidersValue() {
    const GameSfxController* sfx = GameSfxController::Instance.get();
    if (!sfx) return;
    for (const Switch* s : {&Music, &Sound, &Vibration})
        ShowSlider(*s, sfx->*(s->state));
}

void GameSetting::SetGameSettingButtonValue() {
    const GameSfxController* sfx = GameSfxController::Instance.get();
    if (!sfx) return;
    for (const Switch* s : {&Music, &Sound, &Vibration})
        ShowButton(*s, sfx->*(s->state));
}

// UnPause maps to 1 and Pause to 0; another state leaves the slider alone.
void GameSetting::ShowSlider(const Switch& s, State state) {
    engine::Slider* slider = (this->*(s.slider)).get();
    if (!slider) return;
    if (state == State::UnPause)
        slider->setValue(1.f);
    else if (state == State::Pause)
        slider->setValue(0.f);
}

// Follows the same rule as ShowSlider, with a picture in place of a position.
void GameSetting::ShowButton(const Switch& s, State state) {
    engine::Image* button = (this->*(s.button)).get();
    if (!button) return;
    if (state == State::UnPause)
        button->setSprite(this->*(s.onPicture));
    else if (state == State::Pause)
        button->setSprite(this->*(s.offPicture));
}

// Stores the state first, so the change method runs with the field already updated. Instance is
// not checked here: both toggles do that before they call.
void GameSetting::SetState(const Switch& s, State state) {
    GameSfxController* sfx = GameSfxController::Instance.get();
    sfx->*(s.state) = state;
    (sfx->*(s.change))(state);
}

// Decided from the slider's own value: any position above 0 counts as on.
void GameSetting::ToggleSlider(const Switch& s) {
    engine::Slider* slider = (this->*(s.slider)).get();
    if (!GameSfxController::Instance || !slider) {
        // Nothing has changed yet at this point, so the state and the widget cannot drift apart
        // when one of them is missing.
        engine::Log::Warning("GameSetting: a switch needs its slider and the feedback state");
        return;
    }
    // The slider acts as a two-way switch and snaps to an end: from 0 it goes to 1 and UnPause,
    // from 0.3 it goes to 0 and Pause.
    if (slider->value() <= 0.f) {
        SetState(s, State::UnPause);
        slider->setValue(1.f);
    } else {
        slider->setValue(0.f);
        SetState(s, State::Pause);
    }
}

void GameSetting::ToggleButton(const Switch& s) {
    GameSfxController* sfx = GameSfxController::Instance.get();
    engine::Image* button = (this->*(s.button)).get();
    if (!sfx || !button) {
        engine::Log::Warning("GameSetting: a switch needs its button and the feedback state");
        return;
    }
    // Decided from the stored state, as a picture has no value to read. A state other than Pause
    // counts as on and becomes Pause.
    if (sfx->*(s.state) == State::Pause) {
        SetState(s, State::UnPause);
        button->setSprite(this->*(s.onPicture));
    } else {
        button->setSprite(this->*(s.offPicture));
        SetState(s, State::Pause);
    }
}

// The six handlers differ only in the switch and the kind of widget; Describe registers them as
// operations under their own names.
void GameSetting::OnMusicSliderValueChange() {
    ToggleSlider(Music);
}
void GameSetting::OnSoundSliderValueChange() {
    ToggleSlider(Sound);
}
void GameSetting::OnVibrationSliderValueChange() {
    ToggleSlider(Vibration);
}
void GameSetting::OnMusicButtonValueChange() {
    ToggleButton(Music);
}
void GameSetting::OnSoundButtonValueChange() {
    ToggleButton(Sound);
}
void GameSetting::OnVibrationButtonValueChange() {
    ToggleButton(Vibration);
}

// Must run before MoreGameButton or PrivacyPolicy, which only read the two links; OnEnable sees to
// that. A later change of moreGameAccount or of the custom texts takes effect when this runs
// again.
void GameSetting::SetMoreGameButtonData() {
    const auto account = static_cast<int32_t>(moreGameAccount);
    if (moreGameAccount == MoreGameAccount::Custom) {
        _moreGameAccountLink = customMoreGame;
        _privacyPolicyLink = customPrivacyPolicy;
    } else if (account >= 0 && account < static_cast<int32_t>(std::size(FixedAccounts))) {
        // The enumeration value is the row number, so 1 takes the second row. Reordering the
        // enumeration or the table alone would pair an account with another one's links.
        _moreGameAccountLink = FixedAccounts[account].storeSearch;
        _privacyPolicyLink = FixedAccounts[account].privacyPolicy;
    } else {
        OutOfRange("moreGameAccount", account);
    }
}

void GameSetting::RateUs() {
    // Builds the store page address from the running app's own identifier, so a build with another
    // identifier opens its own page.
    engine::App& app = engine::App::Get();
    app.OpenURL("market://details?id=" + app.applicationIdentifier());
}

// The text is appended unescaped, so customMoreGame has to be in a form that a URL accepts.
void GameSetting::MoreGameButton() {
    engine::App::Get().OpenURL("market://search?q=pub:" + _moreGameAccountLink);
}

// Opened without a prefix, so customPrivacyPolicy has to be a complete address, scheme included.
void GameSetting::PrivacyPolicy() {
    engine::App::Get().OpenURL(_privacyPolicyLink);
}

void GameSetting::HideSettingPanel() {
    if (engine::GameObject* panel = settingPanel.get()) panel->SetActive(false);
}

void GameSetting::Describe(engine::TypeBuilder<GameSetting>& t) {
    t.Field("moreGameAccount", &GameSetting::moreGameAccount)
        .Field("gameSettingType", &GameSetting::gameSettingType)
        .Field("customPrivacyPolicy", &GameSetting::customPrivacyPolicy)
        .Field("customMoreGame", &GameSetting::customMoreGame)
        .Field("settingPanel", &GameSetting::settingPanel)
        .Field("musicSlider", &GameSetting::musicSlider)
        .Field("soundSlider", &GameSetting::soundSlider)
        .Field("vibrationSlider", &GameSetting::vibrationSlider)
        .Field("musicButton", &GameSetting::musicButton)
        .Field("soundButton", &GameSetting::soundButton)
        .Field("vibrationButton", &GameSetting::vibrationButton)
        .Field("musicButtonOn", &GameSetting::musicButtonOn)
        .Field("musicButtonOff", &GameSetting::musicButtonOff)
        .Field("soundButtonOn", &GameSetting::soundButtonOn)
        .Field("soundButtonOff", &GameSetting::soundButtonOff)
        .Field("vibrationButtonOn", &GameSetting::vibrationButtonOn)
        .Field("vibrationButtonOff", &GameSetting::vibrationButtonOff)
        .Op("OnMusicSliderValueChange", &GameSetting::OnMusicSliderValueChange)
        .Op("OnSoundSliderValueChange", &GameSetting::OnSoundSliderValueChange)
        .Op("OnVibrationSliderValueChange", &GameSetting::OnVibrationSliderValueChange)
        .Op("OnMusicButtonValueChange", &GameSetting::OnMusicButtonValueChange)
        .Op("OnSoundButtonValueChange", &GameSetting::OnSoundButtonValueChange)
        .Op("OnVibrationButtonValueChange", &GameSetting::OnVibrationButtonValueChange)
        .Op("RateUs", &GameSetting::RateUs)
        .Op("MoreGameButton", &GameSetting::MoreGameButton)
        .Op("PrivacyPolicy", &GameSetting::PrivacyPolicy)
        .Op("HideSettingPanel", &GameSetting::HideSettingPanel)
        .Op("SetGameSettingSlidersValue", &GameSetting::SetGameSettingSlidersValue)
        .Op("SetGameSettingButtonValue", &GameSetting::SetGameSettingButtonValue)
        .Op("SetMoreGameButtonData", &GameSetting::SetMoreGameButtonData);
}

}  // namespace game
