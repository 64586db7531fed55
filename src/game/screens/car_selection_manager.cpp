/*
 * Runs the screen on which a car is previewed, bought and chosen. CarSelection and UnlockCar
 * switch the highlight, the preview and the select or buy button; UnlockBtnPressed then pays for
 * the car remembered in carunlockIndex, and SelectedBtnPressed hands over to the level. The chosen
 * car and the cash are kept in GlobalValues, the unlock flags in Prefs. A car number passes
 * CoversCar, directly or through KnownCar, before it reaches ShowOnly, which relies on that check.
 */
#include "game/screens/car_selection_manager.h"

#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflection.h"
#include "engine/transform.h"
#include "game/ads/ads_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/single_instance.h"
#include "game/gameplay/sound_manager.h"
#include "game/screens/ui_manager.h"
#include "game/services/analytics_manager.h"

namespace game {
namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

std::string CarSelectionManager::CarUnlockedKey(int car) {
    return CarUnlockedKeyPrefix + std::to_string(car);
}

// Only a stored 1 counts as unlocked; a key that was never written reads as 0, so a new car starts
// locked.
bool CarSelectionManager::IsCarUnlocked(int car) {
    return engine::Prefs::GetInt(CarUnlockedKey(car), 0) == 1;
}

void CarSelectionManager::Awake() {
    ClaimInstance(Instance, *this);
}

void CarSelectionManager::OnEnable() {
    // The screen opens on the car that the level drives, so that Select puts in the car shown.
    const int stored = GlobalValues::CarNum();
    // A stored number without an entry, say 7 on a screen of five cars, shows car 0. The fallback
    // is only displayed: GlobalValues keeps the 7 until a car is chosen.
    ShowChosen(CoversCar(stored) ? stored : 0);
}

void CarSelectionManager::Start() {
    // Written before the locks are refreshed; the other way round, a first run would draw car 0 as
    // locked.
    engine::Prefs::SetInt(CarUnlockedKey(0), 1);
    CheckAlreadyLockUnlockCar();
}

void CarSelectionManager::CheckAlreadyLockUnlockCar() {
    for (size_t i = 0; i < carLockObjts.size(); ++i)
        SetShown(carLockObjts[i], !IsCarUnlocked(static_cast<int>(i)));
}

// Expects an unlocked car, as the unlock flag is not consulted here.
void CarSelectionManager::CarSelection(int index) {
    if (!KnownCar(index, "CarSelection")) return;
    GlobalValues::SetCarNum(index);
    ShowChosen(index);
}

// Returns without a log line, unlike the operations that use KnownCar, and then leaves the widgets
// as they were.
void CarSelectionManager::ShowChosen(int index) {
    if (!CoversCar(index)) return;
    AllSelectionOff();
    SetShown(selections[static_cast<size_t>(index)], true);
    SetShown(selectionBtn, true);
    SetShown(unlockBtn, false);
    ShowOnly(index);
}

void CarSelectionManager::UnlockCar(int index) {
    if (!KnownCar(index, "UnlockCar")) return;
    ClickSound();
    AllSelectionOff();
    SetShown(selections[static_cast<size_t>(index)], true);
    // Ties this preview to a later purchase. GlobalValues is not touched, so leaving without
    // buying keeps the chosen car.
    carunlockIndex = index;
    SetShown(selectionBtn, false);
    SetShown(unlockBtn, true);
    ShowOnly(index);
}

void CarSelectionManager::UnlockBtnPressed() {
    ClickSound();
    // carunlockIndex is also a design-time field, so it is checked again before it indexes the
    // lists.
    if (!KnownCar(carunlockIndex, "UnlockBtnPressed")) return;
    const int price = carsUnlockPrice[static_cast<size_t>(carunlockIndex)];
    // The comparison is strict: at a price of 500, cash of 500 is refused and 501 leaves 1.
    if (GlobalValues::Cash() > price) {
        GlobalValues::SetCash(GlobalValues::Cash() - price);
        if (UIManager* ui = UIManager::Instance.get()) ui->UpdateCash();
        engine::Prefs::SetInt(CarUnlockedKey(carunlockIndex), 1);
        engine::Prefs::Save();
        SetShown(carLockObjts[static_cast<size_t>(carunlockIndex)], false);
        SetShown(selectionBtn, true);
        SetShown(unlockBtn, false);
        // Buying also chooses the car, so Select can follow at once without another tap on its
        // slot.
        GlobalValues::SetCarNum(carunlockIndex);
    } else {
        // A second press within the second schedules another call; the first one hides it.
        SetShown(notEnoughCashToast, true);
        // The method is named by a string, so a rename of ToastOff has to be made here too.
        Invoke("ToastOff", ToastSeconds);
    }
}

void CarSelectionManager::SelectedBtnPressed() {
    if (LevelManager* levels = LevelManager::Instance.get()) levels->SpawnNewCar();
    // Closing through the main screen plays the click and restores the main screen's widgets.
    if (UIManager* ui = UIManager::Instance.get()) ui->CarSelectionCloseBtnPressed();
}

void CarSelectionManager::RewardCash() {
    ClickSound();
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads) {
        engine::Log::Warning("CarSelectionManager: no ad manager, so no free-cash video");
        return;
    }
    // The callback captures nothing and looks the UI up when it runs, so it does not need this
    // component to outlive the video.
    ads->ShowRewardAd([](const std::string&) {
        AnalyticsManager::TriggerFirebaseEvent("Rewarded_Ad_Show_FreeCash");
        if (UIManager* ui = UIManager::Instance.get()) {
            ui->AddCash(FreeCashReward);
            SetShown(ui->rewardedCashPanel, false);
        } else {
            // The screen went away while the video played; the player still earned the cash.
            GlobalValues::SetCash(GlobalValues::Cash() + FreeCashReward);
        }
    });
}

void CarSelectionManager::ToastOff() {
    SetShown(notEnoughCashToast, false);
}

void CarSelectionManager::AllSelectionOff() {
    for (const auto& selection : selections)
        SetShown(selection, false);
}

void CarSelectionManager::AllCarOff() {
    engine::GameObject* parent = carsParent.get();
    if (!parent) return;
    for (const auto& car : parent->children())
        car->SetActive(false);
}

// Needs an index that CoversCar has accepted: neither carsParent nor the child is checked here.
// All previews go off first, which leaves just the requested one showing.
void CarSelectionManager::ShowOnly(int index) {
    AllCarOff();
    carsParent->transform().GetChild(index).gameObject().SetActive(true);
}

// The shortest list decides: with five highlights, prices and previews but four locks, car 4 is
// not covered. The sign is tested before the cast, because a negative number would turn into a
// huge size_t.
bool CarSelectionManager::CoversCar(int index) const {
    const auto covers = [index](size_t size) {
        return index >= 0 && static_cast<size_t>(index) < size;
    };
    const engine::GameObject* parent = carsParent.get();
    return covers(selections.size()) && covers(carsUnlockPrice.size()) &&
           covers(carLockObjts.size()) && parent &&
           covers(static_cast<size_t>(parent->transform().childCount()));
}

bool CarSelectionManager::KnownCar(int index, const char* operation) const {
    if (CoversCar(index)) return true;
    engine::Log::Error(std::string("CarSelectionManager.") + operation + ": no car " +
                       std::to_string(index) + " in the screen's lists and previews");
    return false;
}

void CarSelectionManager::ClickSound() {
    if (SoundManager* sounds = SoundManager::Instance.get()) sounds->ButtonClickSound();
}

void CarSelectionManager::Describe(engine::TypeBuilder<CarSelectionManager>& t) {
    t.Field("selections", &CarSelectionManager::selections)
        .Field("carsUnlockPrice", &CarSelectionManager::carsUnlockPrice)
        .Field("carLockObjts", &CarSelectionManager::carLockObjts)
        .Field("carsParent", &CarSelectionManager::carsParent)
        .Field("selectionBtn", &CarSelectionManager::selectionBtn)
        .Field("unlockBtn", &CarSelectionManager::unlockBtn)
        .Field("carunlockIndex", &CarSelectionManager::carunlockIndex)
        .Field("notEnoughCashToast", &CarSelectionManager::notEnoughCashToast)
        .Op("CarSelection", &CarSelectionManager::CarSelection)
        .Op("UnlockCar", &CarSelectionManager::UnlockCar)
        .Op("UnlockBtnPressed", &CarSelectionManager::UnlockBtnPressed)
        .Op("SelectedBtnPressed", &CarSelectionManager::SelectedBtnPressed)
        .Op("RewardCash", &CarSelectionManager::RewardCash)
        .Op("ToastOff", &CarSelectionManager::ToastOff)
        .Op("CheckAlreadyLockUnlockCar", &CarSelectionManager::CheckAlreadyLockUnlockCar)
        .Op("AllSelectionOff", &CarSelectionManager::AllSelectionOff)
        .Op("AllCarOff", &CarSelectionManager::AllCarOff);
}

}  // namespace game
