#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The car selection screen: an unlocked car is chosen (stored as the chosen car) and then put
// into the level; a locked car is previewed and bought with cash; a rewarded video pays free cash.
// Which cars are unlocked is stored under one key per car; car 0 is always unlocked.
//
// The per-car lists are indexed by car number, one entry per car; child i of carsParent is the
// preview of car i. The slot of an unlocked car calls CarSelection(i); the lock overlay of a
// locked car calls UnlockCar(i).
class CarSelectionManager : public engine::Component {
  public:
    static constexpr const char* CarUnlockedKeyPrefix = "CarUnlocked_";
    static constexpr int FreeCashReward = 100;
    static constexpr double ToastSeconds = 1.0;

    inline static engine::Ref<CarSelectionManager> Instance;

    std::vector<engine::Ref<engine::GameObject>> selections;
    std::vector<int> carsUnlockPrice;
    std::vector<engine::Ref<engine::GameObject>> carLockObjts;
    engine::Ref<engine::GameObject> carsParent;
    engine::Ref<engine::GameObject> selectionBtn;
    engine::Ref<engine::GameObject> unlockBtn;
    // The car last previewed through UnlockCar: the one the buy button buys.
    int carunlockIndex = 0;
    engine::Ref<engine::GameObject> notEnoughCashToast;

    // "CarUnlocked_" + the car number in plain decimal.
    static std::string CarUnlockedKey(int car);
    static bool IsCarUnlocked(int car);

    // Chooses an unlocked car; the level's car changes only through SelectedBtnPressed.
    void CarSelection(int index);
    // Previews a locked car and offers the buy button; the chosen car stays.
    void UnlockCar(int index);
    // Buys the car last previewed when the cash is strictly greater than its price; otherwise
    // shows the not-enough-cash notice for ToastSeconds.
    void UnlockBtnPressed();
    // Puts the chosen car into the level and closes the screen.
    void SelectedBtnPressed();
    // Free cash after a rewarded video; only a completed video pays.
    void RewardCash();
    void ToastOff();
    void CheckAlreadyLockUnlockCar();
    void AllSelectionOff();
    void AllCarOff();

    void Awake() override;
    // Every opening shows the stored car (car 0 when the screen has no such car).
    void OnEnable() override;
    void Start() override;

    static void Describe(engine::TypeBuilder<CarSelectionManager>& t);

  private:
    // Whether the lists and the previews have an entry for this car number.
    bool CoversCar(int index) const;
    // CoversCar, with an error line when they do not.
    bool KnownCar(int index, const char* operation) const;
    // Highlights and previews an unlocked car and offers the select button.
    void ShowChosen(int index);
    void ShowOnly(int index);
    static void ClickSound();
};

}  // namespace game
