#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "game/feedback/game_sfx_controller.h"

namespace engine {
class GameObject;
class Image;
class Slider;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The settings panel: music, sound and vibration switches over the feedback state, the store and
// privacy links of the publisher account, and the close button. It sits on the panel, which
// refreshes its switches and links each time it is shown. The switches are either sliders or
// image buttons, chosen at design time; the slider toggles set the slider themselves, so they are
// wired to a tap on the slider, never to its value-changed event.
class GameSetting : public engine::Component {
  public:
    enum class GameSettingType : int32_t { SliderType = 0, ButtonType = 1 };
    enum class MoreGameAccount : int32_t { Marlowind = 0, Tessaroe = 1, Quenvale = 2, Custom = 3 };

    MoreGameAccount moreGameAccount = MoreGameAccount::Marlowind;
    GameSettingType gameSettingType = GameSettingType::ButtonType;
    std::string customPrivacyPolicy;
    // Store search text: the publisher name with spaces written as "+".
    std::string customMoreGame;
    engine::Ref<engine::GameObject> settingPanel;

    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Slider> soundSlider;
    engine::Ref<engine::Slider> vibrationSlider;

    engine::Ref<engine::Image> musicButton;
    engine::Ref<engine::Image> soundButton;
    engine::Ref<engine::Image> vibrationButton;
    // Picture paths.
    std::string musicButtonOn, musicButtonOff;
    std::string soundButtonOn, soundButtonOff;
    std::string vibrationButtonOn, vibrationButtonOff;

    void OnMusicSliderValueChange();
    void OnSoundSliderValueChange();
    void OnVibrationSliderValueChange();
    void OnMusicButtonValueChange();
    void OnSoundButtonValueChange();
    void OnVibrationButtonValueChange();

    void RateUs();
    void MoreGameButton();
    void PrivacyPolicy();
    void HideSettingPanel();

    void SetGameSettingSlidersValue();
    void SetGameSettingButtonValue();
    // A value of moreGameAccount outside the enumeration throws std::out_of_range and leaves both
    // links as they were.
    void SetMoreGameButtonData();

    // Empty until the panel was shown once.
    const std::string& privacyPolicyLink() const { return _privacyPolicyLink; }
    const std::string& moreGameAccountLink() const { return _moreGameAccountLink; }

    // The panel was shown: refresh the switches, then the links. A form outside the enumeration
    // throws std::out_of_range before the links are refreshed.
    void OnEnable() override;

    static void Describe(engine::TypeBuilder<GameSetting>& t);

  private:
    using State = GameSfxController::GameSfxState;
    using StateField = State GameSfxController::*;
    using ChangeState = void (GameSfxController::*)(State);

    // One switch as both forms see it.
    struct Switch {
        StateField state;
        ChangeState change;
        engine::Ref<engine::Slider> GameSetting::*slider;
        engine::Ref<engine::Image> GameSetting::*button;
        std::string GameSetting::*onPicture;
        std::string GameSetting::*offPicture;
    };
    static const Switch Music, Sound, Vibration;

    void ShowSlider(const Switch& s, State state);
    void ShowButton(const Switch& s, State state);
    void ToggleSlider(const Switch& s);
    void ToggleButton(const Switch& s);
    void SetState(const Switch& s, State state);

    std::string _privacyPolicyLink;
    std::string _moreGameAccountLink;
};

}  // namespace game
