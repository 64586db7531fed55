#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The age and consent dialogue that the ad manager creates before advertising starts. Its
// operations are wired to the dialogue's widgets at design time: the age slider, the consent
// button and the privacy-policy and terms buttons.
class ConsentManager : public engine::Component {
  public:
    engine::Ref<engine::Text> ageCounter;
    // Clickable only while the chosen age is above 0.
    engine::Ref<engine::Button> continueButton;
    // The dialogue's root, hidden after consent.
    engine::Ref<engine::GameObject> consentDialogue;

    // "{0} Year(s) old" with the value as the shortest text that reads back the same float.
    static std::string AgeText(float value);

    void OnSliderValueChange(float value);
    void OnConsentButtonPressed();
    void OnPrivacyPolicyButtonClicked();
    void OnTermsOfUserButtonClicked();

    int userAge() const { return _userAge; }

    static void Describe(engine::TypeBuilder<ConsentManager>& t);

  private:
    int _userAge = 0;
};

}  // namespace game
