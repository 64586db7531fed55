#include "game/ads/consent_manager.h"

#include <optional>

#include "engine/app.h"
#include "engine/char_conv.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/narrow_number.h"
#include "engine/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"

namespace game {

void ConsentManager::Describe(engine::TypeBuilder<ConsentManager>& t) {
    t.Field("ageCounter", &ConsentManager::ageCounter)
        .Field("continueButton", &ConsentManager::continueButton)
        .Field("consentDialogue", &ConsentManager::consentDialogue)
        .Op("OnSliderValueChange", &ConsentManager::OnSliderValueChange)
        .Op("OnConsentButtonPressed", &ConsentManager::OnConsentButtonPressed)
        .Op("OnPrivacyPolicyButtonClicked", &ConsentManager::OnPrivacyPolicyButtonClicked)
        .Op("OnTermsOfUserButtonClicked", &ConsentManager::OnTermsOfUserButtonClicked);
}

namespace {

// The shortest text that reads back the same float.
std::string NumberText(float value) {
    char number[32];
    const auto end = engine::ToChars(number, number + sizeof number, value).ptr;
    return std::string(number, end);
}

}  // namespace

std::string ConsentManager::AgeText(float value) {
    return NumberText(value) + " Year(s) old";
}

void ConsentManager::OnSliderValueChange(float value) {
    // No slider gives NaN or a number past int; wiring or a script can. Such a value is no age:
    // the dialogue keeps the last real one, so its text, the age and the button still agree.
    const std::optional<int> age = engine::NarrowNumber<int>(value);
    if (!age) {
        engine::Log::Warning("ConsentManager : slider value " + NumberText(value) +
                             " is not an age; ignored");
        return;
    }
    if (engine::Text* label = ageCounter.get()) label->setText(AgeText(value));
    _userAge = *age;
    if (engine::Button* button = continueButton.get()) button->setInteractable(value > 0.0f);
}

void ConsentManager::OnConsentButtonPressed() {
    if (AdsManager* manager = AdsManager::Instance.get()) {
        manager->OnConsentUser(true, _userAge);
    } else {
        engine::Log::Error("ConsentManager : no AdsManager; the consent is not acted on");
    }
    if (engine::GameObject* dialogue = consentDialogue.get()) dialogue->SetActive(false);
}

void ConsentManager::OnPrivacyPolicyButtonClicked() {
    if (const AdsManager* manager = AdsManager::Instance.get()) {
        engine::App::Get().OpenURL(manager->privacyPolicyLink);
    }
}

void ConsentManager::OnTermsOfUserButtonClicked() {
    if (const AdsManager* manager = AdsManager::Instance.get()) {
        engine::App::Get().OpenURL(manager->termOfUseLink);
    }
}

}  // namespace game
