/*
 * Drives the car selection screen through its buttons and checks what it shows, what it stores and
 * which car the level holds. Most tests use the shipped panel with a hand-built UI manager, level
 * and loader; the last two load the whole game scene. Stored keys are set before the screen opens,
 * since opening reads them. Three states are kept apart throughout: the car previewed, the car
 * chosen in the preferences, and the car in the level, which changes only on Select.
 */
#include "game/screens/car_selection_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/prefs_store.h"
#include "engine/transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_group.h"
#include "game/ads/ads_manager.h"
#include "game/ads/i_ads_provider.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/screens/ui_manager.h"
#include "game/services/analytics_manager.h"
#include "screen_fixture.h"
#include "support/idle_ads_provider.h"
#include "support/log_lines.h"

namespace {

using game::AdCallback;
using game::CarSelectionManager;
using game::GlobalValues;
using game::UIManager;

// An ad provider whose rewarded video the test ends as the player would.
class ScriptedAdsProvider : public test::IdleAdsProvider {
  public:
    // Answers both the availability check and the show request, so the two cannot disagree.
    bool rewardReady = true;
    // Kept so that a test can end the video at a moment it picks. They stay empty until a video is
    // shown, and one the screen did not supply is still empty afterwards, so check before calling.
    AdCallback onComplete, onSkipped, onFailed;
    int shown = 0;

    bool ShowRewardedAd(AdCallback complete, AdCallback skipped, AdCallback failed) override {
        // A refused show leaves the callbacks untouched, so there is nothing to complete in that
        // case.
        if (!rewardReady) return false;
        ++shown;
        onComplete = std::move(complete);
        onSkipped = std::move(skipped);
        onFailed = std::move(failed);
        return true;
    }
    bool CheckRewardIsAvailable() override { return rewardReady; }
};

// The shipped car selection screen under the main game screen's controller, with a level loader
// that holds a level and its car (no run: the loader and the level do not start).
class CarSelectionManagerTest : public test::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        engine::GameObject* main = engine::GameObject::Create("MainScreen", &Canvas()->transform());
        mainCanvas_ = main->AddComponent<engine::WidgetGroup>();
        cashLabel_ =
            engine::GameObject::Create("Cash", &main->transform())->AddComponent<engine::Text>();
        panel_ = Screen("UI/CarSelectionPanel");
        // A fatal failure here ends the set-up and keeps the test body from running, as both
        // dereference the panel.
        ASSERT_NE(panel_, nullptr);
        ui_ = engine::GameObject::Create("UIManager")->AddComponent<UIManager>();
        ui_->mainCanvas = mainCanvas_.get();
        // The UI manager writes cash to this label alone, so the tests read the displayed amount
        // from it.
        ui_->cashTexts = {cashLabel_.get()};
        ui_->carSelectionPanel = panel_.get();
        ui_->rewardedCashPanel = Find("RewardedCashPanel");

        engine::GameObject* levelObject = engine::GameObject::Create("Level");
        auto* level = levelObject->AddComponent<game::Level>();
        // Disabled before the first frame is stepped, as is the loader below, so neither gets to
        // start.
        level->setEnabled(false);
        level->car = engine::GameObject::Create("CarMount", &levelObject->transform());
        loader_ = engine::GameObject::Create("LevelManager")->AddComponent<game::LevelManager>();
        loader_->setEnabled(false);
        // A loader that never starts makes no level of its own, so it is handed one before being
        // asked to load a car.
        loader_->instantiatedLevel = levelObject;
        // This runs before the test body, so a car number stored by a test does not alter the
        // level's car: it stays car 0 until Select is pressed.
        loader_->LoadCar(GlobalValues::CarNum());
        levelCar_ = loader_->instantiatedCar;
        Step();
    }

    // The player opens the screen from the main screen.
    CarSelectionManager* Open() {
        ui_->CarSelectionBtnPressed();
        // The panel is inactive until the button is pressed, so its manager needs this frame to
        // start before the instance is read and used.
        Step();
        return CarSelectionManager::Instance.get();
    }

    // Paths are relative to the panel, unlike those given to Tap, which begin with the panel's
    // name. Hidden children are found too; null means that the path does not exist.
    engine::GameObject* Find(const std::string& path) const {
        engine::Transform* t = panel_->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Reads the object's own switch, not whether its parents are active. A path that does not
    // exist fails the test as well as returning false, so a misspelt path cannot satisfy an
    // EXPECT_FALSE.
    bool Shown(const std::string& path) const {
        engine::GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeSelf();
    }
    // Lock(2) gives "Slots/Slot2/Lock2"; the two helpers below number their paths in the same way.
    static std::string Lock(int car) {
        return "Slots/Slot" + std::to_string(car) + "/Lock" + std::to_string(car);
    }
    static std::string Highlight(int car) {
        return "Slots/Slot" + std::to_string(car) + "/Highlight" + std::to_string(car);
    }
    static std::string Preview(int car) {
        return "Preview/CarsParent/PreviewCar" + std::to_string(car);
    }
    int Cars() const { return static_cast<int>(manager().carsUnlockPrice.size()); }
    // Taken from the panel rather than from the static instance, so it also works before the
    // screen has first been opened.
    CarSelectionManager& manager() const { return *panel_->GetComponent<CarSelectionManager>(); }

    // The only highlight and the only preview shown.
    void ExpectShowing(int car) const {
        for (int i = 0; i < Cars(); ++i) {
            EXPECT_EQ(Shown(Highlight(i)), i == car) << "highlight " << i;
            EXPECT_EQ(Shown(Preview(i)), i == car) << "preview " << i;
        }
    }
    // Identity alone is not enough: Select switches the old car off, so the car must be the same
    // object and still active.
    void ExpectLevelCarUnchanged() const {
        EXPECT_EQ(loader_->instantiatedCar.get(), levelCar_.get());
        ASSERT_TRUE(levelCar_);
        EXPECT_TRUE(levelCar_->activeSelf());
    }

    // Call this before the screen asks for a video. The provider belongs to the ads object; the
    // returned pointer is only for scripting it.
    ScriptedAdsProvider* StartAds() {
        engine::GameObject* object = engine::GameObject::Create("AdsManager");
        auto* ads = object->AddComponent<game::AdsManager>();
        ads->accountName = game::AdsManager::Account::GooglePlay;
        auto* provider = object->AddComponent<ScriptedAdsProvider>();
        ads->AddAdsProvider(*provider);
        return provider;
    }

    engine::Ref<engine::GameObject> panel_;
    engine::Ref<engine::WidgetGroup> mainCanvas_;
    engine::Ref<engine::Text> cashLabel_;
    engine::Ref<UIManager> ui_;
    engine::Ref<game::LevelManager> loader_;
    engine::Ref<engine::GameObject> levelCar_;
};

TEST_F(CarSelectionManagerTest, ShippedScreenOffersRisingPricesFromAFreeCar) {
    EXPECT_EQ(Complaints(), "");
    EXPECT_FALSE(panel_->activeSelf()) << "hidden until the main screen opens it";
    const std::vector<int>& prices = manager().carsUnlockPrice;
    ASSERT_GE(prices.size(), 5u);
    EXPECT_EQ(prices[0], 0);
    // The comparison is strict, so two cars at the same price fail as well. Car 0 is left out
    // because it was checked to be free.
    for (size_t i = 1; i < prices.size(); ++i)
        EXPECT_GT(prices[i], prices[i - 1]) << "car " << i;
    // One slot, lock and preview per car, and a car template for every number.
    EXPECT_EQ(manager().selections.size(), prices.size());
    EXPECT_EQ(manager().carLockObjts.size(), prices.size());
    EXPECT_EQ(Find("Preview/CarsParent")->transform().childCount(), Cars());
    for (int i = 0; i < Cars(); ++i)
        EXPECT_TRUE(engine::Resources::Exists("Cars/Car" + std::to_string(i))) << i;
}

// One device's stored preferences and the screen they should lead to. In "Returning", car 2 holds
// 7 and stays locked, car 3 holds 1 and is open, and the chosen car 3 is the one shown.
struct FirstShowCase {
    const char* label;
    std::vector<std::pair<std::string, int>> stored;
    std::vector<int> unlocked;
    int shows;  // the car the screen opens on

    // GoogleTest finds this by argument-dependent lookup and prints the label in failure messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const FirstShowCase& c, std::ostream* os) { *os << c.label; }
};

class CarSelectionFirstShowTest : public CarSelectionManagerTest,
                                  public ::testing::WithParamInterface<FirstShowCase> {};

TEST_P(CarSelectionFirstShowTest, LockOverlaysFollowTheStoredKeys) {
    for (const auto& [key, value] : GetParam().stored)
        engine::Prefs::SetInt(key, value);
    CarSelectionManager* manager = Open();
    ASSERT_EQ(manager, &this->manager());
    // Opening writes this key even over a stored 0, as the "Returning" case has it.
    EXPECT_EQ(Stored("CarUnlocked_0"), 1);
    const std::vector<int>& unlocked = GetParam().unlocked;
    for (int i = 0; i < Cars(); ++i) {
        const bool open = std::find(unlocked.begin(), unlocked.end(), i) != unlocked.end();
        // The overlay and the static query must agree: a lock is shown exactly when the car is not
        // unlocked.
        EXPECT_EQ(Shown(Lock(i)), !open) << "car " << i;
        EXPECT_EQ(CarSelectionManager::IsCarUnlocked(i), open) << "car " << i;
    }
    // The screen opens on the chosen car, ready to be selected.
    ExpectShowing(GetParam().shows);
    EXPECT_TRUE(Shown("SelectButton"));
    EXPECT_FALSE(Shown("UnlockButton"));
    EXPECT_EQ(Complaints(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Devices, CarSelectionFirstShowTest,
    ::testing::Values(
        FirstShowCase{"Fresh", {}, {0}, 0},
        // Only 1 means unlocked; car 0 is unlocked whatever was stored.
        FirstShowCase{
            "Returning",
            {{"CarUnlocked_0", 0}, {"CarUnlocked_2", 7}, {"CarUnlocked_3", 1}, {"CarNum", 3}},
            {0, 3},
            3},
        // A chosen car that the screen does not have opens it on the first car.
        FirstShowCase{"UnknownChosenCar", {{"CarNum", 40}}, {0}, 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// The cash must exceed the price: 50 against 50 is refused and stays 50, while 51 against 50 buys
// and leaves 1.
struct BuyCase {
    const char* label;
    int cash;
    int price;
    bool bought;
    int cashAfter;

    friend void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.label; }
};

class CarSelectionBuyTest : public CarSelectionManagerTest,
                            public ::testing::WithParamInterface<BuyCase> {};

// The buy stores the key and the chosen car (the key and the cash on disk at once), but the
// level's car changes only on select.
TEST_P(CarSelectionBuyTest, BuyNeedsMoreCashThanThePrice) {
    const BuyCase& c = GetParam();
    GlobalValues::SetCash(c.cash);
    CarSelectionManager* manager = Open();
    // Replaced after opening, so the case does not depend on the shipped price. The buy reads this
    // list when the button is pressed.
    manager->carsUnlockPrice[2] = c.price;
    Tap("CarSelectionPanel/" + Lock(2));
    // The index records the previewed car, and it is what the unlock button acts on.
    EXPECT_EQ(manager->carunlockIndex, 2);
    EXPECT_EQ(GlobalValues::CarNum(), 0) << "a preview does not choose";
    ExpectShowing(2);
    EXPECT_FALSE(Shown("SelectButton"));
    EXPECT_TRUE(Shown("UnlockButton"));

    Tap("CarSelectionPanel/UnlockButton");
    EXPECT_EQ(GlobalValues::Cash(), c.cashAfter);
    EXPECT_EQ(Shown("NotEnoughCashToast"), !c.bought);
    EXPECT_EQ(Shown(Lock(2)), !c.bought);
    EXPECT_EQ(Shown("SelectButton"), c.bought);
    EXPECT_EQ(Shown("UnlockButton"), !c.bought);
    EXPECT_EQ(GlobalValues::CarNum(), c.bought ? 2 : 0);
    if (c.bought) {
        EXPECT_EQ(Stored("CarUnlocked_2"), 1);
        EXPECT_EQ(cashLabel_->text(), std::to_string(c.cashAfter));
        // A second store opened on the same file sees only what was really saved, not values still
        // held in memory by the running game.
        engine::PrefsStore disk(data_.path(), engine::FileSystem::Default());
        EXPECT_EQ(disk.GetInt("CarUnlocked_2"), 1);
        // The default of -1 keeps a missing key from passing for a real amount, as no case leaves
        // negative cash.
        EXPECT_EQ(disk.GetInt("Cash", -1), c.cashAfter);
    } else {
        EXPECT_FALSE(Stored("CarUnlocked_2"));
    }
    ExpectLevelCarUnchanged();

    // After a refusal the Select button is hidden, so only a bought car can go on to be put in the
    // level.
    if (!c.bought) return;
    Tap("CarSelectionPanel/SelectButton");
    EXPECT_FALSE(levelCar_->activeSelf());
    ASSERT_TRUE(loader_->instantiatedCar);
    EXPECT_NE(loader_->instantiatedCar.get(), levelCar_.get());
    EXPECT_EQ(loader_->instantiatedCar->name(), "Car2");
    EXPECT_FALSE(panel_->activeSelf());
    // Selecting also hands control back to the main screen, which must be visible and take input
    // again.
    EXPECT_EQ(mainCanvas_->alpha(), 1.f);
    EXPECT_TRUE(mainCanvas_->interactable());
    EXPECT_TRUE(mainCanvas_->blocksRaycasts());
}

INSTANTIATE_TEST_SUITE_P(Cash, CarSelectionBuyTest,
                         ::testing::Values(BuyCase{"EqualToThePriceIsRefused", 50, 50, false, 50},
                                           BuyCase{"OneMoreBuysAndLeavesOne", 51, 50, true, 1},
                                           BuyCase{"LessIsRefused", 10, 50, false, 10}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// The preview index and the chosen number move separately: tapping lock 1 sets the index to 1,
// then tapping the unlocked car 3 sets the choice to 3 and leaves the index alone. Closing keeps
// the choice without touching the level's car.
TEST_F(CarSelectionManagerTest, ChoosingThenClosingKeepsTheChosenCar) {
    engine::Prefs::SetInt("CarUnlocked_3", 1);
    CarSelectionManager* manager = Open();
    Tap("CarSelectionPanel/" + Lock(1));
    Tap("CarSelectionPanel/Slots/Slot3/CarButton3");
    EXPECT_EQ(GlobalValues::CarNum(), 3);
    EXPECT_EQ(manager->carunlockIndex, 1) << "kept until another preview";
    ExpectShowing(3);
    EXPECT_TRUE(Shown("SelectButton"));
    EXPECT_FALSE(Shown("UnlockButton"));

    ui_->CarSelectionCloseBtnPressed();
    EXPECT_FALSE(panel_->activeSelf());
    EXPECT_EQ(GlobalValues::CarNum(), 3);
    ExpectLevelCarUnchanged();
}

// Every opening shows the car that the level drives, so Select keeps the car shown; a locked car
// previewed before the screen closed is not what it opens on.
TEST_F(CarSelectionManagerTest, SelectAfterOpeningPutsInTheCarShown) {
    engine::Prefs::SetInt("CarUnlocked_4", 1);
    GlobalValues::SetCarNum(4);
    Open();
    ExpectShowing(4);
    Tap("CarSelectionPanel/" + Lock(2));
    ExpectShowing(2);
    ui_->CarSelectionCloseBtnPressed();
    ASSERT_FALSE(panel_->activeSelf());

    Open();
    ExpectShowing(4);
    EXPECT_TRUE(Shown("SelectButton"));
    EXPECT_FALSE(Shown("UnlockButton"));
    Tap("CarSelectionPanel/SelectButton");
    ASSERT_TRUE(loader_->instantiatedCar);
    // The fixture put car 0 in the level, so the name Car4 shows that Select loaded the chosen car
    // and not the locked one previewed earlier.
    EXPECT_EQ(loader_->instantiatedCar->name(), "Car4");
    EXPECT_EQ(Complaints(), "");
}

TEST_F(CarSelectionManagerTest, TwoRefusedBuysWithinASecondHideTheNoticeASecondAfterTheFirst) {
    GlobalValues::SetCash(50);
    Open();
    Tap("CarSelectionPanel/" + Lock(5));
    Tap("CarSelectionPanel/UnlockButton");
    StepSeconds(0.5);
    Tap("CarSelectionPanel/UnlockButton");
    // With presses at about 0 and 0.5 seconds, the checks fall at about 0.95 (still shown), 1.05
    // (hidden) and 1.55 (still hidden). The last lies past one second from the second press, so a
    // leftover timer cannot bring the notice back unseen.
    StepSeconds(0.45);
    EXPECT_TRUE(Shown("NotEnoughCashToast"));
    StepSeconds(0.1);
    EXPECT_FALSE(Shown("NotEnoughCashToast")) << "one second after the first press";
    StepSeconds(0.5);
    EXPECT_FALSE(Shown("NotEnoughCashToast"));
    EXPECT_EQ(GlobalValues::Cash(), 50);
}

// Failed is a video that was shown but never completed; NotReady is one that the provider refused
// to show.
enum class VideoEnd { Completed, Failed, NotReady };

struct FreeCashCase {
    const char* label;
    VideoEnd end;
    int cashAfter;

    friend void PrintTo(const FreeCashCase& c, std::ostream* os) { *os << c.label; }
};

class CarSelectionFreeCashTest : public CarSelectionManagerTest,
                                 public ::testing::WithParamInterface<FreeCashCase> {};

TEST_P(CarSelectionFreeCashTest, OnlyACompletedVideoPays) {
    const FreeCashCase& c = GetParam();
    game::AnalyticsManager::FirebaseInitialized = true;  // so the video's event is logged
    // The provider is registered and its readiness set before the offer is opened, so the watch
    // button meets the state that the case describes.
    ScriptedAdsProvider* ads = StartAds();
    ads->rewardReady = c.end != VideoEnd::NotReady;
    Open();
    Tap("CarSelectionPanel/FreeCashButton");
    ASSERT_TRUE(Shown("RewardedCashPanel"));
    EXPECT_FALSE(Shown("Preview/CarsParent")) << "the offer hides the preview";
    Tap("CarSelectionPanel/RewardedCashPanel/Window/WatchButton");
    // With nothing stored the cash is 50, so the 150 expected after a completed video means a
    // reward of 100.
    EXPECT_EQ(GlobalValues::Cash(), 50) << "nothing before the video ends";
    if (c.end == VideoEnd::Completed) ads->onComplete("completed");
    if (c.end == VideoEnd::Failed) {
        // With no failure callback there is nothing to call here: the case checks that silence
        // pays nothing and leaves the offer open.
        EXPECT_FALSE(ads->onFailed) << "the screen passes only on complete";
        EXPECT_FALSE(ads->onSkipped);
    }
    Step();

    const bool paid = c.end == VideoEnd::Completed;
    EXPECT_EQ(GlobalValues::Cash(), c.cashAfter);
    EXPECT_EQ(test::CountEvents("Rewarded_Ad_Show_FreeCash"), paid ? 1 : 0);
    EXPECT_EQ(cashLabel_->text(), std::to_string(c.cashAfter));
    // The offer and the preview swap places only on payment; otherwise the offer stays up and the
    // preview stays hidden.
    EXPECT_EQ(Shown("RewardedCashPanel"), !paid);
    EXPECT_EQ(Shown("Preview/CarsParent"), paid);
    EXPECT_TRUE(panel_->activeSelf()) << "the car selection screen stays open";
}

INSTANTIATE_TEST_SUITE_P(Videos, CarSelectionFreeCashTest,
                         ::testing::Values(FreeCashCase{"Completed", VideoEnd::Completed, 150},
                                           FreeCashCase{"NotCompleted", VideoEnd::Failed, 50},
                                           FreeCashCase{"NoneReady", VideoEnd::NotReady, 50}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(CarSelectionManagerTest, FreeCashEarnedAfterTheScreenWentAwayIsKept) {
    ScriptedAdsProvider* ads = StartAds();
    // Asks for the video directly, without going through the offer panel.
    Open()->RewardCash();
    engine::GameObject::Destroy(&ui_->gameObject());
    Step();
    // The UI manager must really be gone before the video completes, or the test would not show
    // that the callback can pay without it.
    ASSERT_FALSE(UIManager::Instance);
    ads->onComplete("completed");
    EXPECT_EQ(GlobalValues::Cash(), 150);
}

TEST_F(CarSelectionManagerTest, CarNumbersOutsideTheListsChangeNothing) {
    CarSelectionManager* manager = Open();
    engine::Log::ClearCaptured();
    // These are the nearest numbers outside the valid range, which runs from 0 to Cars() - 1.
    for (int car : {-1, Cars()}) {
        manager->CarSelection(car);
        manager->UnlockCar(car);
    }
    manager->carunlockIndex = Cars() + 3;
    // Ample cash, so the buy below can be turned down only for its index and not for want of
    // money.
    GlobalValues::SetCash(100000);
    manager->UnlockBtnPressed();
    // Two numbers through two calls each give four errors, and the unlock press with a bad index
    // gives the fifth. The log was cleared after opening so that only these count.
    EXPECT_EQ(engine::Log::ErrorCount(), 5);
    EXPECT_EQ(GlobalValues::CarNum(), 0);
    EXPECT_EQ(GlobalValues::Cash(), 100000);
    ExpectShowing(0);
}

TEST_F(CarSelectionManagerTest, ASecondManagerRemovesItself) {
    CarSelectionManager* first = Open();
    engine::GameObject* other = engine::GameObject::Create("Another");
    other->AddComponent<CarSelectionManager>();
    Step();
    EXPECT_EQ(CarSelectionManager::Instance.get(), first);
    EXPECT_EQ(other->GetComponent<CarSelectionManager>(), nullptr);
}

}  // namespace

namespace {

class CarSelectionSceneTest : public test::ScreenFixture {
  protected:
    // The main screen's button, then the frame in which the screen starts.
    void OpenScreen() {
        Tap("MainScreen/BottomRect/CarSelectionButton");
        Step();
    }
};

// Returns "none" when there is no loader, no car or only an inactive one, so a failed comparison
// prints a readable name instead of dereferencing null.
std::string CarInTheLevel() {
    game::LevelManager* loader = game::LevelManager::Instance.get();
    engine::GameObject* car = loader ? loader->instantiatedCar.get() : nullptr;
    return car && car->activeInHierarchy() ? car->name() : "none";
}

std::string Label(engine::World& world, const std::string& path) {
    // The flag makes the search include inactive objects, so a label can be read while its screen
    // is hidden. Searches without it treat a hidden object as absent, which the tests below use to
    // check that something is closed or unlocked.
    engine::GameObject* o = world.Find(path, true);
    engine::Text* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : "no label at " + path;
}

// The screen in the shipped game scene, from the main screen's button to the next level.
TEST_F(CarSelectionSceneTest, ABoughtCarDrivesTheNextLevel) {
    GlobalValues::SetCash(400);
    StartFeedback();
    ASSERT_TRUE(LoadGameScene());
    Step(5);
    EXPECT_EQ(CarInTheLevel(), "Car0");

    OpenScreen();
    ASSERT_TRUE(CarSelectionManager::Instance);
    Tap("CarSelectionPanel/Slots/Slot1/Lock1");
    Tap("CarSelectionPanel/UnlockButton");
    // Car 1 costs 150 in the shipped scene, so 400 becomes 250, and the cash bars of both screens
    // must follow.
    EXPECT_EQ(GlobalValues::Cash(), 250);
    EXPECT_EQ(Label(*world_, "Canvas/MainScreen/CashBar/CashText"), "250");
    EXPECT_EQ(Label(*world_, "Canvas/CarSelectionPanel/CashBar/CashText"), "250");
    EXPECT_EQ(CarInTheLevel(), "Car0") << "the level's car changes on select";

    Tap("CarSelectionPanel/SelectButton");
    EXPECT_EQ(CarInTheLevel(), "Car1");
    EXPECT_EQ(world_->Find("Canvas/CarSelectionPanel"), nullptr) << "closed";
    Step();

    // Choosing car 0 again and closing keeps the choice for the next level, not this one.
    OpenScreen();
    Tap("CarSelectionPanel/Slots/Slot0/CarButton0");
    Tap("CarSelectionPanel/CloseButton");
    EXPECT_EQ(CarInTheLevel(), "Car1");
    EXPECT_EQ(GlobalValues::CarNum(), 0);
    // Car 1 is chosen again so that the stored number is 1 when the scene reloads; the new level
    // takes its car from that number.
    OpenScreen();
    Tap("CarSelectionPanel/Slots/Slot1/CarButton1");
    Tap("CarSelectionPanel/CloseButton");

    world_->LoadScene("Game");
    Step(5);
    EXPECT_EQ(CarInTheLevel(), "Car1");
    OpenScreen();
    EXPECT_EQ(world_->Find("Canvas/CarSelectionPanel/Slots/Slot1/Lock1"), nullptr);
    // Lock 2 must still be found, which shows that the missing lock 1 means an unlocked car and
    // not a wrong path.
    EXPECT_NE(world_->Find("Canvas/CarSelectionPanel/Slots/Slot2/Lock2"), nullptr);
    EXPECT_EQ(engine::Log::ErrorCount(), 0) << Complaints();
}

// Every operation but choosing a car clicks once.
TEST_F(CarSelectionSceneTest, ButtonClicks) {
    GlobalValues::SetCash(1000);
    StartFeedback();
    ASSERT_TRUE(LoadGameScene());
    Step(5);
    OpenScreen();
    // Reading the clicks also resets the count, so this keeps the opening click out of the first
    // tap below.
    EXPECT_EQ(Clicks(), 1) << "the main screen's button";
    // The order matters: the preview brings up the unlock button, buying car 2 needs the 1000
    // cash, and choosing car 0 leaves the Select button ready for the last tap.
    const std::pair<const char*, int> taps[] = {
        {"Slots/Slot2/Lock2", 1},
        {"UnlockButton", 1},
        {"Slots/Slot0/CarButton0", 0},
        {"SelectButton", 1},
    };
    for (const auto& [path, clicks] : taps) {
        Tap(std::string("CarSelectionPanel/") + path);
        Step();
        EXPECT_EQ(Clicks(), clicks) << path;
    }
}

}  // namespace
