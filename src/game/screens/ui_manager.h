#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
class WidgetGroup;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class Level;
class LevelManager;

// The game scene's screen: press and release on the hold area drive and brake the car, the first
// accepted press slides the start-screen decorations away, the labels show the level and the
// cash, and the win, fail and main-screen buttons go to the next level (plain or doubled reward),
// retry, revive after a rewarded video, and open or close the car selection screen.
//
// Design-time fields: the widget references below, by their names. Operations: HoldDown, HoldUp,
// Next, TwoxRewardNext, Retry, ReviveBtnPressed, CarSelectionBtnPressed,
// CarSelectionCloseBtnPressed, UpdateCash, AddCash(int).
class UIManager : public engine::Component {
  public:
    static constexpr int NextLevelReward = 50;
    static constexpr int DoubledReward = 100;
    static constexpr float StartTweenSeconds = 1.f;
    static constexpr float BottomRectHiddenY = -650.f;
    static constexpr float SettingRectHiddenX = -300.f;
    static constexpr float LevelNumBarHiddenY = -195.f;

    // Set once the level exists.
    engine::Ref<LevelManager> _levelManager;
    engine::Ref<Level> _instantiatedLevel;
    engine::Ref<engine::GameObject> gameFailPanel;
    engine::Ref<engine::GameObject> gameWinPanel;
    // Opened and closed by design-time wiring only.
    engine::Ref<engine::GameObject> settingPanel;
    engine::Ref<engine::GameObject> rewardedCashPanel;
    engine::Ref<engine::GameObject> carSelectionPanel;
    // Start-screen decorations; each may be absent.
    engine::Ref<engine::RectTransform> bottomRect;
    engine::Ref<engine::RectTransform> settingRect;
    engine::Ref<engine::RectTransform> levelNumBarRect;
    engine::Ref<engine::GameObject> tapToPlay;
    // Set when the start tweens have been started; never cleared.
    bool isAnimated = false;
    // Every label that shows the cash; may be empty.
    std::vector<engine::Ref<engine::Text>> cashTexts;
    engine::Ref<engine::WidgetGroup> mainCanvas;
    engine::Ref<engine::Text> earnedCashText;
    engine::Ref<engine::Button> winPanelNextBtn;
    engine::Ref<engine::Button> winPanel2XBtn;
    engine::Ref<engine::Text> levelNumtext;

    inline static engine::Ref<UIManager> Instance;

    void HoldDown();
    void HoldUp();
    void Next();
    // A rewarded video first; the reward and the next level only when it completes.
    void TwoxRewardNext();
    void Retry();
    // A rewarded video first; the revive only when it completes.
    void ReviveBtnPressed();
    void CarSelectionBtnPressed();
    void CarSelectionCloseBtnPressed();
    void UpdateCash();
    void AddCash(int CashAmount);

    void Awake() override;
    void Start() override;

    static void Describe(engine::TypeBuilder<UIManager>& t);

  private:
    engine::Routine WaitForLevel();
    void StartTweens();
    // Both level numbers + 1, the cash + reward, then the scene again for the next level.
    void GoToNextLevel(int reward);
    void Revive();
    // Shows or hides the main screen's widgets (the car selection screen lies over them).
    void SetMainScreenShown(bool shown);
};

}  // namespace game
