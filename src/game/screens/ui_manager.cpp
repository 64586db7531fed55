/*
 * Turns presses and button taps into calls on the level, the game state, the ads and the counters
 * in GlobalValues. Start fills the labels and launches a routine that waits for the level; until
 * that routine stores the level, holds and revives have no level to act on. Moving on updates the
 * counters and then reloads the active scene, while a retry only reloads it. The rewarded buttons
 * do their work inside the ad callback, which keeps a Ref to the manager and checks it, because
 * the scene may be gone by then.
 */
#include "game/screens/ui_manager.h"

#include <string>

#include "engine/game_object.h"
#include "engine/reflection.h"
#include "engine/spline/spline_animator.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_group.h"
#include "engine/world.h"
#include "game/ads/ads_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/player.h"
#include "game/gameplay/single_instance.h"
#include "game/gameplay/sound_manager.h"
#include "game/services/analytics_manager.h"

namespace game {
namespace {

// These getter and setter pairs are template arguments of Tweens::Float in StartTweens, so each
// tween drives a single coordinate.
float AnchoredX(const engine::RectTransform& r) {
    return r.anchoredPosition().x;
}
void SetAnchoredX(engine::RectTransform& r, float x) {
    r.SetAnchoredPositionX(x);
}
float AnchoredY(const engine::RectTransform& r) {
    return r.anchoredPosition().y;
}
void SetAnchoredY(engine::RectTransform& r, float y) {
    r.SetAnchoredPositionY(y);
}

// Also false while no GameManager exists, so HoldDown and HoldUp then ignore input.
bool GameResumed() {
    const GameManager* manager = GameManager::Instance.get();
    return manager && manager->currentState == GameState::GameResume;
}

void ClickSound() {
    if (SoundManager* sounds = SoundManager::Instance.get()) sounds->ButtonClickSound();
}

// Callers store what the next run needs in GlobalValues before this, since the scene's own objects
// are loaded anew.
void ReloadScene() {
    engine::World& world = engine::World::Current();
    world.LoadScene(world.activeScene().name());
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool interactable) {
    if (engine::Button* b = button.get()) b->setInteractable(interactable);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

void UIManager::Awake() {
    ClaimInstance(Instance, *this);
}

void UIManager::Start() {
    // The stored number counts from 0 and the reported one from 1: a stored 4 sends
    // "Level_5_Start". The label below adds 1 in the same way, but to the separate LevelNumText
    // counter.
    AnalyticsManager::TriggerFirebaseEvent("Level_" + std::to_string(GlobalValues::LevelNum() + 1) +
                                           "_Start");
    UpdateCash();
    if (engine::Text* label = levelNumtext.get())
        label->setText("Level " + std::to_string(GlobalValues::LevelNumText() + 1));
    StartRoutine(WaitForLevel());
}

engine::Routine UIManager::WaitForLevel() {
    // The flag outlives scene reloads, so it is still set from the previous level while this
    // scene's loader has not run yet: the loader's own level is waited for as well.
    const auto levelReady = [] {
        // Each pointer is tested before the next is followed, so a scene whose LevelManager has
        // not registered yet just waits another frame.
        const LevelManager* levels = LevelManager::Instance.get();
        return GlobalValues::levelInstantiated && levels && levels->instantiatedLevel;
    };
    while (!levelReady())
        co_await engine::NextFrame{};
    _levelManager = LevelManager::Instance;
    _instantiatedLevel = _levelManager->instantiatedLevel->GetComponent<Level>();
}

// A press before the level is stored moves nothing but still starts the tweens. The flag is set
// before they start, so later presses only drive the car.
void UIManager::HoldDown() {
    if (!GameResumed()) return;
    if (Level* level = _instantiatedLevel.get()) level->StartMoving();
    if (isAnimated) return;
    isAnimated = true;
    StartTweens();
}

void UIManager::StartTweens() {
    using engine::Ease;
    using engine::Tweens;
    if (engine::GameObject* hint = tapToPlay.get()) {
        // The hint is switched off only once it has shrunk to nothing. The callback holds its own
        // Ref to the hint and needs neither this manager nor a raw pointer.
        Tweens::Scale(hint->transform(), 0.f, StartTweenSeconds)
            .SetEase(Ease::InOutSine)
            .OnComplete([hint = tapToPlay] { SetShown(hint, false); });
    }
    if (engine::RectTransform* r = bottomRect.get()) {
        Tweens::Float<&AnchoredY, &SetAnchoredY>(*r, BottomRectHiddenY, StartTweenSeconds)
            .SetEase(Ease::InSine);
    }
    if (engine::RectTransform* r = settingRect.get()) {
        Tweens::Float<&AnchoredX, &SetAnchoredX>(*r, SettingRectHiddenX, StartTweenSeconds)
            .SetEase(Ease::InSine);
    }
    if (engine::RectTransform* r = levelNumBarRect.get()) {
        Tweens::Float<&AnchoredY, &SetAnchoredY>(*r, LevelNumBarHiddenY, StartTweenSeconds)
            .SetEase(Ease::InSine);
    }
}

// Releases count only in the GameResume state, the same condition as for presses.
void UIManager::HoldUp() {
    if (!GameResumed()) return;
    if (Level* level = _instantiatedLevel.get()) level->StopMoving();
}

void UIManager::Next() {
    ClickSound();
    // Going on with the plain reward rules out asking for the doubled one as well.
    SetInteractable(winPanel2XBtn, false);
    // A second finger's tap in the same frame, before the reload, must not advance again.
    SetInteractable(winPanelNextBtn, false);
    GoToNextLevel(NextLevelReward);
}

// Without an ads manager the tap does nothing, not even the click sound. Otherwise the click, the
// label change and the reward all wait for the ad callback; the analytics event is sent even if
// this manager no longer exists.
void UIManager::TwoxRewardNext() {
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads) return;
    ads->ShowRewardAd([self = engine::Ref<UIManager>(this)](const std::string&) {
        AnalyticsManager::TriggerFirebaseEvent("Rewarded_Ad_Show_DoubleReward");
        UIManager* ui = self.get();
        if (!ui) return;
        ClickSound();
        SetInteractable(ui->winPanelNextBtn, false);
        if (engine::Text* label = ui->earnedCashText.get())
            label->setText(std::to_string(DoubledReward));
        ui->GoToNextLevel(DoubledReward);
    });
}

// Everything is stored before the reload. With level 4, cash 120 and a reward of 50, the new scene
// starts from level 5 and cash 170.
void UIManager::GoToNextLevel(int reward) {
    GlobalValues::SetLevelNum(GlobalValues::LevelNum() + 1);
    GlobalValues::SetLevelNumText(GlobalValues::LevelNumText() + 1);
    AddCash(reward);
    ReloadScene();
}

// The reload does not wait for the interstitial, so its callback captures nothing from this scene.
// Level numbers and cash stay as they are.
void UIManager::Retry() {
    ClickSound();
    if (AdsManager* ads = AdsManager::Instance.get()) {
        ads->ShowInterstitial([](const std::string&) {
            AnalyticsManager::TriggerFirebaseEvent("Interstitial_Ad_Show_LevelFail");
        });
    }
    ReloadScene();
}

void UIManager::ReviveBtnPressed() {
    ClickSound();
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads) return;
    ads->ShowRewardAd([self = engine::Ref<UIManager>(this)](const std::string&) {
        AnalyticsManager::TriggerFirebaseEvent("Rewarded_Ad_Show_Revive");
        if (UIManager* ui = self.get()) ui->Revive();
    });
}

// The level is checked before anything changes, so without one the fail panel stays up and the
// state is untouched. Setting GameResume is what lets HoldDown and HoldUp accept input again.
void UIManager::Revive() {
    Level* level = _instantiatedLevel.get();
    if (!level) return;
    SetShown(gameFailPanel, false);
    if (GameManager* manager = GameManager::Instance.get())
        manager->currentState = GameState::GameResume;
    if (LevelManager* levels = LevelManager::Instance.get()) {
        // Sets the AI cars' spline animators playing again; cars already destroyed, or without an
        // animator, are skipped.
        for (const auto& car : levels->_instantiatedAiSpawnCars) {
            if (engine::GameObject* c = car.get()) {
                if (auto* animator = c->GetComponent<engine::SplineAnimator>()) animator->Play();
            }
        }
    }
    if (LevelManager* levels = _levelManager.get()) {
        if (engine::GameObject* car = levels->instantiatedCar.get()) {
            if (Player* player = car->GetComponent<Player>()) SetShown(player->aiHittedCar, false);
        }
    }
    level->ReviveAtLastCheckpoint();
}

void UIManager::CarSelectionBtnPressed() {
    ClickSound();
    SetShown(carSelectionPanel, true);
    SetMainScreenShown(false);
}

void UIManager::CarSelectionCloseBtnPressed() {
    ClickSound();
    SetShown(carSelectionPanel, false);
    SetMainScreenShown(true);
}

// The three settings change together: transparency alone would leave invisible widgets that still
// react to taps and block the ones behind them. The group's object itself stays active.
void UIManager::SetMainScreenShown(bool shown) {
    engine::WidgetGroup* group = mainCanvas.get();
    if (!group) return;
    group->setAlpha(shown ? 1.f : 0.f);
    group->setInteractable(shown);
    group->setBlocksRaycasts(shown);
}

void UIManager::UpdateCash() {
    for (const auto& label : cashTexts) {
        if (engine::Text* text = label.get()) text->setText(std::to_string(GlobalValues::Cash()));
    }
}

// The sum is stored first because UpdateCash reads the amount back from GlobalValues.
void UIManager::AddCash(int CashAmount) {
    GlobalValues::SetCash(CashAmount + GlobalValues::Cash());
    UpdateCash();
}

void UIManager::Describe(engine::TypeBuilder<UIManager>& t) {
    t.Field("gameFailPanel", &UIManager::gameFailPanel)
        .Field("gameWinPanel", &UIManager::gameWinPanel)
        .Field("settingPanel", &UIManager::settingPanel)
        .Field("rewardedCashPanel", &UIManager::rewardedCashPanel)
        .Field("carSelectionPanel", &UIManager::carSelectionPanel)
        .Field("bottomRect", &UIManager::bottomRect)
        .Field("settingRect", &UIManager::settingRect)
        .Field("levelNumBarRect", &UIManager::levelNumBarRect)
        .Field("tapToPlay", &UIManager::tapToPlay)
        .Field("cashTexts", &UIManager::cashTexts)
        .Field("mainCanvas", &UIManager::mainCanvas)
        .Field("earnedCashText", &UIManager::earnedCashText)
        .Field("winPanelNextBtn", &UIManager::winPanelNextBtn)
        .Field("winPanel2XBtn", &UIManager::winPanel2XBtn)
        .Field("levelNumtext", &UIManager::levelNumtext)
        .Op("HoldDown", &UIManager::HoldDown)
        .Op("HoldUp", &UIManager::HoldUp)
        .Op("Next", &UIManager::Next)
        .Op("TwoxRewardNext", &UIManager::TwoxRewardNext)
        .Op("Retry", &UIManager::Retry)
        .Op("ReviveBtnPressed", &UIManager::ReviveBtnPressed)
        .Op("CarSelectionBtnPressed", &UIManager::CarSelectionBtnPressed)
        .Op("CarSelectionCloseBtnPressed", &UIManager::CarSelectionCloseBtnPressed)
        .Op("UpdateCash", &UIManager::UpdateCash)
        .Op("AddCash", &UIManager::AddCash);
}

}  // namespace game
