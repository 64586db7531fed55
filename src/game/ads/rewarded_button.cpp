/*
 * Ties a button's click to a rewarded ad and hides the object once the item is unlocked. Enabling
 * attaches the click listener and then checks the stored flag; a click requests an ad, whose
 * callback stores the flag and hides the object. Disabling detaches the listener.
 */
#include "game/ads/rewarded_button.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflection.h"
#include "engine/ui/button.h"
#include "game/ads/ads_manager.h"

namespace game {

void RewardedButton::Describe(engine::TypeBuilder<RewardedButton>& t) {
    t.Field("isItemUnlocked", &RewardedButton::isItemUnlocked)
        .Field("prefName", &RewardedButton::prefName)
        .Op("ShowRewardAd", &RewardedButton::ShowRewardAd)
        .Op("UnlockItem", &RewardedButton::UnlockItem);
}

void RewardedButton::OnEnable() {
    if (!isItemUnlocked) {
        _itemButton = gameObject().GetComponent<engine::Button>();
        if (engine::Button* button = _itemButton.get()) {
            // Removed again on disable, so re-enabling never doubles the request per click.
            _clickListener =
                button->onClick.AddListener([self = engine::Ref<RewardedButton>(this)] {
                    if (self) self->ShowRewardAd();
                });
        } else {
            engine::Log::Warning("RewardedButton : no button on " + gameObject().path());
        }
        // A missing entry reads as 0, so a button not yet unlocked stays visible; a stored 1 goes
        // on to the hiding below.
        if (engine::Prefs::GetInt(prefName, 0) <= 0) return;
        isItemUnlocked = true;
    }
    gameObject().SetActive(false);
}

void RewardedButton::OnDisable() {
    if (engine::Button* button = _itemButton.get(); button && _clickListener) {
        button->onClick.RemoveListener(_clickListener);
    }
    // 0 stands for no listener, so a repeated disable removes nothing.
    _clickListener = 0;
}

void RewardedButton::ShowRewardAd() {
    AdsManager* manager = AdsManager::Instance.get();
    if (!manager) {
        engine::Log::Error("RewardedButton : no AdsManager; no rewarded ad");
        return;
    }
    // The ad may end after this component is gone, so the callback holds a Ref and checks it
    // first.
    manager->ShowRewardAd([self = engine::Ref<RewardedButton>(this)](const std::string& status) {
        if (self) self->UnlockItem(status);
    });
}

void RewardedButton::UnlockItem(const std::string& /*status*/) {
    engine::Prefs::SetInt(prefName, 1);
    isItemUnlocked = true;
    gameObject().SetActive(false);
}

}  // namespace game
