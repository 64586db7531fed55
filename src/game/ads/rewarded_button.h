#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Button;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// A button that unlocks an item for good after a rewarded ad. The unlocked flag is stored under
// `prefName` (1 = unlocked), so an unlocked button hides itself on every later enable.
class RewardedButton : public engine::Component {
  public:
    bool isItemUnlocked = false;
    std::string prefName;

    void OnEnable() override;
    void OnDisable() override;

    // Bound by the component itself to its button's click.
    void ShowRewardAd();
    // The rewarded request's on complete; the text is not used.
    void UnlockItem(const std::string& status);

    static void Describe(engine::TypeBuilder<RewardedButton>& t);

  private:
    engine::Ref<engine::Button> _itemButton;
    int _clickListener = 0;
};

}  // namespace game
