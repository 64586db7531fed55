/*
 * Plays the game frame by frame through its own widgets and judges how it went. A turn of the loop
 * in Run or PlayFirstTry steps the session once, then lets Act decide for that frame: invariants
 * first, then ads and consent, then panels, shop or driving. failure_ is the shared stop signal: a
 * step that goes wrong fills it and the loops end. waitUntil_ spaces the taps in game time; a new
 * UIManager object resets the state of the run, while level_ carries on over retries. Driving
 * rests on a short forward simulation of the car and the traffic. The free functions at the end
 * wrap the bot in one session, a series of players, or a table of first tries per level.
 */
#include "app/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "app/app_options.h"
#include "app/app_session.h"
#include "app/replay.h"
#include "app/widget_lookup.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_area.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "game/ads/consent_manager.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/screens/car_selection_manager.h"
#include "game/screens/ui_manager.h"
#include "platform/ad_network.h"

namespace app {
namespace {

// Time between two samples of the simulation in Collides. A look ahead of 1.5 s takes about 45
// samples; a coarser step could let a fast car pass between two of them unseen.
constexpr double PredictionStep = 1.0 / 30.0;
// Pauses of a player between taps on the screens.
constexpr double TapPause = 0.25;
constexpr double PanelPause = 0.5;
// Time for a rewarded video to come and pay; after it the bot takes the other button.
constexpr double RewardPatience = 3.0;
constexpr int ConsentAge = 18;

// An empty reference counts as not active, and so does an object whose parent is hidden.
bool Active(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* o = object.get();
    return o && o->activeInHierarchy();
}

int Cash() {
    return engine::Prefs::GetInt("Cash", 50);
}
// The stored number counts from 0, so a stored 0 is shown as level 1.
int ShownLevel() {
    return engine::Prefs::GetInt("LevelNumText", 0) + 1;
}
// Car 0 needs no stored key: it counts as unlocked from the start.
bool CarUnlocked(int car) {
    return car == 0 || engine::Prefs::GetInt(game::CarSelectionManager::CarUnlockedKey(car), 0) > 0;
}

// The imperfect players of the batteries: a shorter look ahead and less room than the bot's,
// a reaction delay, timing noise and a hesitation before setting off.
constexpr double PlayerLookAheadSeconds[] = {0.7, 1.1};
constexpr double PlayerReactionSeconds[] = {0.2, 0.4};
constexpr double PlayerJitterSeconds = 0.08;
constexpr double PlayerHesitationSeconds = 1.5;
constexpr float PlayerClearance = 6.f;

// Takes two draws from the shared generator, look ahead first and reaction second. Changing their
// order or number changes every later player of the same seed. The timing noise comes from the
// bot's own generator, started with `seed`.
void MakeImperfect(AutoplayBot& bot, std::mt19937_64& draw, uint64_t seed) {
    std::uniform_real_distribution<double> reaction(PlayerReactionSeconds[0],
                                                    PlayerReactionSeconds[1]),
        lookAhead(PlayerLookAheadSeconds[0], PlayerLookAheadSeconds[1]);
    bot.setClearance(PlayerClearance);
    const double ahead = lookAhead(draw);
    bot.setReflexes({ahead, reaction(draw), PlayerJitterSeconds, PlayerHesitationSeconds, seed});
}

// Height is left out, so a car above or below another on the map counts as close.
float GroundDistance(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// The session and both streams are held by reference and must outlive the bot.
AutoplayBot::AutoplayBot(AppSession& session, std::ostream& out, std::ostream& progress)
    : session_(session), input_(session), out_(out), progress_(progress) {}

// Reseeding makes the delays repeatable: the same seed and the same decisions give the same
// touches.
void AutoplayBot::setReflexes(const Reflexes& reflexes) {
    reflexes_ = reflexes;
    hands_.seed(reflexes.seed);
}

// The panels are tested before Act, so the bot never gets to tap revive, retry or next here: the
// first panel is the result. A timeout, a broken invariant or a session that does not open gives
// Unfinished.
AutoplayBot::Outcome AutoplayBot::PlayFirstTry() {
    if (!session_.isOpen() && !session_.Open()) return Outcome::Unfinished;
    while (failure_.empty()) {
        input_.Step();
        if (game::UIManager* ui = game::UIManager::Instance.get(); ui && game::Level::Instance) {
            if (Active(ui->gameWinPanel)) return Outcome::Won;
            if (Active(ui->gameFailPanel)) return Outcome::Lost;
        }
        if (!Act()) break;
        // ui_ is empty until OnNewRun has set the level's start time; before that there is nothing
        // to measure from.
        if (ui_ && session_.world().time() - level_.startTime > LevelTimeoutSeconds) break;
    }
    return Outcome::Unfinished;
}

// Giving up leaves failure_ empty, so it returns 0 like a finished run; gaveUp() tells the two
// apart.
int AutoplayBot::Run(int levels) {
    levelsWanted_ = levels;
    started_ = lastProgress_ = std::chrono::steady_clock::now();
    if (!session_.isOpen() && !session_.Open()) {
        out_ << "autoplay: the app could not start\n";
        return 1;
    }
    // The baseline for CheckInvariants: progress already stored is not held against the bot, but a
    // fall below it is.
    lastShownLevel_ = ShownLevel();
    // levelsPlayed_ rises in FinishLevel, once the scene after a win has brought its UIManager, so
    // the last level too is counted after the next one has loaded.
    while (levelsPlayed_ < levels && failure_.empty()) {
        input_.Step();
        if (!Act()) break;
        const double now = session_.world().time();
        // The start time survives retries, so the limit covers all tries of a level together, not
        // one try.
        if (ui_ && now - level_.startTime > LevelTimeoutSeconds) {
            failure_ = "level " + std::to_string(level_.shownNumber) + " did not end in " +
                       std::to_string(static_cast<int>(LevelTimeoutSeconds)) + " s";
        }
        const auto wall = std::chrono::steady_clock::now();
        // Measured on the wall clock, since game time may run at another pace; at most one
        // progress line per 5 s.
        if (wall - lastProgress_ > std::chrono::seconds(5)) {
            lastProgress_ = wall;
            progress_ << "autoplay: " << levelsPlayed_ << "/" << levels << " levels, level "
                      << level_.shownNumber << " running, game time " << static_cast<int>(now)
                      << " s" << std::endl;
        }
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::string bought;
    for (int car : carsBought_)
        bought += (bought.empty() ? "" : ",") + std::to_string(car);
    char summary[512];
    std::snprintf(summary, sizeof summary,
                  "summary: %d of %d levels won, %d with the doubled reward, %d revives, %d "
                  "retries, cars bought [%s], cash %d, game time %.1f s, wall time %.2f s",
                  levelsPlayed_, levels, doubledRewards_, totalRevives_, totalRetries_,
                  bought.c_str(), Cash(), session_.world().time(), wallSeconds);
    Report(summary);
    if (!failure_.empty()) {
        Report("invariant broken: " + failure_);
        return 1;
    }
    return 0;
}

void AutoplayBot::Report(const std::string& line) {
    out_ << line << std::endl;
}

// The order matters. Ads and consent are answered even while waitUntil_ holds the rest back,
// otherwise the wait for a reward would block the video that pays it. True means carry on, also
// when nothing was done this frame.
bool AutoplayBot::Act() {
    if (!CheckInvariants()) return false;
    // A consent step that fails also gives false here, but it has set failure_, which ends the
    // caller's loop after this frame.
    if (AnswerAds() || AnswerConsent()) return true;
    game::UIManager* ui = game::UIManager::Instance.get();
    if (!ui) return true;  // the splash scene
    // A UIManager other than the remembered one marks a new run, be it a retry or the next level.
    if (ui_.get() != ui) OnNewRun(*ui);
    // A revive counts when the fail panel has gone, not at the tap: the video may not come. A new
    // run clears the flag first, so a retry is not taken for a revive.
    if (reviveClicked_ && !Active(ui->gameFailPanel)) {
        reviveClicked_ = false;
        ++level_.revives;
        ++totalRevives_;
    }
    if (session_.world().time() < waitUntil_) return true;
    game::Level* level = game::Level::Instance.get();
    if (!level) return true;
    // Read once the level loader has wrapped the stored number.
    if (level_.templatePath.empty())
        level_.templatePath = "Levels/Level" + std::to_string(engine::Prefs::GetInt("LevelNum", 0));
    if (Active(ui->gameWinPanel)) return HandleWin(*ui);
    if (Active(ui->gameFailPanel)) return HandleFail();
    // Reached when neither panel shows, so after a revive the next crash gets its first-sight
    // pause again.
    panelActed_ = false;
    // A plan under way goes on before a new one is made, and none is started once the car has been
    // driven in this run. ShopForCar returns true with steps filled in, so ShopStep finds a first
    // one.
    if (!shopSteps_.empty() || (!pressedThisRun_ && ShopForCar())) return ShopStep();
    Drive(*level);
    return true;
}

bool AutoplayBot::CheckInvariants() {
    if (engine::Log::ErrorCount() > 0) {
        for (const auto& line : engine::Log::Captured()) {
            if (line.level == engine::LogLevel::Error) {
                failure_ = "an error line in the log: " + line.text;
                return false;
            }
        }
        // The count alone is enough to fail, even when no captured line holds the error's text.
        failure_ = "an error line in the log";
        return false;
    }
    if (Cash() < 0) {
        failure_ = "cash below 0: " + std::to_string(Cash());
        return false;
    }
    const int shown = ShownLevel();
    // An equal number is fine: it stays the same through retries.
    if (shown < lastShownLevel_) {
        failure_ = "the shown level number went down from " + std::to_string(lastShownLevel_) +
                   " to " + std::to_string(shown);
        return false;
    }
    lastShownLevel_ = shown;
    // Checked against the cars seen unlocked on earlier frames, before this frame's are added
    // below.
    for (int car : unlockedCars_) {
        if (!CarUnlocked(car)) {
            failure_ = "car " + std::to_string(car) + " was unlocked and is locked again";
            return false;
        }
    }
    // Until the car screen has been read prices_ is empty, and the minimum of 1 keeps car 0 in the
    // set.
    for (size_t car = 0; car < std::max<size_t>(prices_.size(), 1); ++car) {
        if (CarUnlocked(static_cast<int>(car))) unlockedCars_.insert(static_cast<int>(car));
    }
    return true;
}

// True whenever an ad is up, so that Act does nothing else beneath it.
bool AutoplayBot::AnswerAds() {
    platform::AdNetwork& network = platform::AdNetwork::Get();
    const auto shown = network.shownAd();
    if (!shown) return false;
    // The reward is taken once per request. Another kind of ad in between is closed and leaves
    // wantReward_ set, so the video that follows still pays.
    if (shown->format == platform::AdFormat::Rewarded && wantReward_) {
        input_.AnswerAd(HostInput::AdAnswer::Reward);
        wantReward_ = false;
    } else {
        input_.AnswerAd(HostInput::AdAnswer::Close);
    }
    return true;
}

// Handles both the platform's consent form and the game's own dialogue. While the dialogue is up
// it returns true even when just waiting, which keeps the bot from driving or shopping behind it.
bool AutoplayBot::AnswerConsent() {
    platform::ConsentSimulator& consent = platform::AdNetwork::Get().consent();
    if (consent.formShowing()) return input_.AnswerConsent(true);
    engine::World& world = session_.world();
    game::ConsentManager* dialogue = nullptr;
    world.ForEachRoot([&](engine::GameObject& root) {
        if (!dialogue) dialogue = root.GetComponentInChildren<game::ConsentManager>();
    });
    if (!dialogue || !Active(dialogue->consentDialogue)) return false;
    if (world.time() < waitUntil_) return true;
    waitUntil_ = world.time() + TapPause;
    engine::Button* button = dialogue->continueButton.get();
    // As long as the button cannot be pressed the slider is moved instead; after TapPause the
    // button is tried again.
    if (button && button->IsInteractable()) return ClickObject(&button->gameObject());
    auto* slider = dialogue->consentDialogue->GetComponentInChildren<engine::Slider>();
    if (!slider) {
        failure_ = "the consent dialogue has no age slider";
        return false;
    }
    input_.Slide(*slider, static_cast<float>(ConsentAge));
    return true;
}

// Three cases: the first run opens a record, a changed level number closes the old record and
// opens a new one, and the same number is a retry that keeps tries, revives and start time.
void AutoplayBot::OnNewRun(game::UIManager& ui) {
    const double now = session_.world().time();
    const int shown = ShownLevel();
    if (firstLevelStarted_ && shown != level_.shownNumber) {
        // The previous level was won; the reward shows in the cash.
        level_.doubled = Cash() - cashAtWin_ >= game::UIManager::DoubledReward;
        // Must come before level_ is replaced below, as the printed line is read from it.
        FinishLevel();
    }
    if (!firstLevelStarted_ || shown != level_.shownNumber) {
        level_ = LevelRecord{};
        level_.shownNumber = shown;
        level_.startTime = now;
        firstLevelStarted_ = true;
    }
    ui_ = &ui;
    // The press belonged to the previous scene, so the finger is noted as up without sending a
    // release.
    holding_ = false;
    heldFrames_ = 0;
    pressedThisRun_ = false;
    revivesThisTry_ = 0;
    reviveClicked_ = false;
    wantReward_ = false;
    panelActed_ = false;
    shopSteps_.clear();
    // Zero makes Collides measure the new road; the old length would scale the car's motion
    // wrongly.
    roadLength_ = 0;
    waitUntil_ = now + PanelPause;
}

void AutoplayBot::FinishLevel() {
    ++levelsPlayed_;
    if (level_.doubled) ++doubledRewards_;
    char line[256];
    std::snprintf(line, sizeof line,
                  "level %3d  %-14s  won%s  tries %d  revives %d  cash %5d  game time %6.1f s",
                  level_.shownNumber, level_.templatePath.c_str(),
                  level_.doubled ? " (2x)" : "     ", level_.tries, level_.revives, Cash(),
                  session_.world().time() - level_.startTime);
    Report(line);
    // The run's log has been checked frame by frame; a long run keeps no more of it.
    engine::Log::ClearCaptured();
}

// Called again on later frames while the panel stays up. The first sight pauses, the next call
// taps the doubled reward if it is due, and once RewardPatience has passed with the panel still
// there the plain button is tapped.
bool AutoplayBot::HandleWin(game::UIManager& ui) {
    const double now = session_.world().time();
    if (!panelActed_) {
        // Every third level the player watches a video for the doubled reward.
        panelActed_ = true;
        // Taken before a reward button is tapped; OnNewRun compares the later cash with it to tell
        // whether the doubled reward was paid.
        cashAtWin_ = Cash();
        waitUntil_ = now + PanelPause;
        // The current level is not yet in levelsPlayed_, hence the + 1: with 2 levels counted this
        // is the third win, and 3 % 3 is 0.
        wantDoubled_ = (levelsPlayed_ + 1) % DoubledRewardEvery == 0;
        return true;
    }
    if (wantDoubled_ && ui.winPanel2XBtn && ui.winPanel2XBtn->IsInteractable()) {
        // Cleared at the tap, so a video that does not come leads to the plain reward and not to a
        // second tap.
        wantDoubled_ = false;
        wantReward_ = true;
        waitUntil_ = now + RewardPatience;
        return ClickObject(&ui.winPanel2XBtn->gameObject());
    }
    // No video came (or none was wanted): the plain reward.
    wantReward_ = false;
    waitUntil_ = now + RewardPatience;
    engine::Button* next = ui.winPanelNextBtn.get();
    if (!next) {
        failure_ = "the win panel has no next button";
        return false;
    }
    return ClickObject(&next->gameObject());
}

// First sight pauses, then comes one revive per try, then a retry or giving up.
bool AutoplayBot::HandleFail() {
    const double now = session_.world().time();
    SetHold(false);
    if (!panelActed_) {
        panelActed_ = true;
        waitUntil_ = now + PanelPause;
        return true;
    }
    engine::Button* revive = FindWiredButton(session_.world(), "UIManager.ReviveBtnPressed");
    // revivesThisTry_ is reset by a new run and not by the revive itself, so a second crash in the
    // same try goes on to the retry.
    if (revivesThisTry_ < RevivesPerTry && revive && revive->IsInteractable()) {
        ++revivesThisTry_;
        reviveClicked_ = true;
        wantReward_ = true;
        waitUntil_ = now + RewardPatience;
        return ClickObject(&revive->gameObject());
    }
    // Reached when no revive is left or on offer, or when the panel is still up 3 s after the tap
    // on it.
    reviveClicked_ = false;
    wantReward_ = false;
    // tries starts at 1 and so includes the one just lost. With a patience of 2 the first fail (1)
    // retries and the second (2) gives up. failure_ stays empty on purpose, as this breaks no
    // invariant.
    if (patience_ > 0 && level_.tries >= patience_) {
        gaveUp_ = true;
        Report("level " + std::to_string(level_.shownNumber) + ": gave up after " +
               std::to_string(level_.tries) + " tries");
        return false;
    }
    ++level_.tries;
    ++totalRetries_;
    waitUntil_ = now + RewardPatience;
    return ClickWired("UIManager.Retry");
}

// Fills shopSteps_ and taps nothing itself. The first call plans a look at the prices; later calls
// plan a purchase.
bool AutoplayBot::ShopForCar() {
    if (!shopLooked_) {
        // The prices show on the car screen: look once.
        shopLooked_ = true;
        shopSteps_ = {"UIManager.CarSelectionBtnPressed", "learn",
                      "UIManager.CarSelectionCloseBtnPressed"};
        return true;
    }
    // Goes by index, not by price: with cars 0 and 1 unlocked the candidate is car 2, even if car
    // 3 costs less.
    int next = 0;
    while (next < static_cast<int>(prices_.size()) && CarUnlocked(next))
        ++next;
    // The cash must be above the price: with 100 in cash a car at 100 is left alone.
    if (next >= static_cast<int>(prices_.size()) || Cash() <= prices_[static_cast<size_t>(next)])
        return false;
    const std::string car = std::to_string(next);
    // Entries with a dot are button calls, with an argument after the space; "bought" and "chosen"
    // are checks of what the taps before them stored.
    shopSteps_ = {"UIManager.CarSelectionBtnPressed",
                  "CarSelectionManager.UnlockCar " + car,
                  "CarSelectionManager.UnlockBtnPressed",
                  "bought " + car,
                  "CarSelectionManager.CarSelection " + car,
                  "CarSelectionManager.SelectedBtnPressed",
                  "chosen " + car};
    return true;
}

// Does one step per call and then waits TapPause, so the game has frames to react to a tap before
// the next step taps or checks.
bool AutoplayBot::ShopStep() {
    const std::string step = shopSteps_.front();
    // Removed before it runs, so no step is done twice; `step` is a copy and stays valid.
    shopSteps_.erase(shopSteps_.begin());
    waitUntil_ = session_.world().time() + TapPause;
    // Replaces the message ClickWired or ClickObject may have left with one that names the car
    // screen, and drops the rest of the plan.
    auto abandon = [&](const std::string& why) {
        failure_ = "car screen: " + why;
        shopSteps_.clear();
        return false;
    };
    if (step == "learn") {
        game::CarSelectionManager* shop = game::CarSelectionManager::Instance.get();
        if (!shop) return abandon("no car selection manager once the screen is open");
        prices_ = shop->carsUnlockPrice;
        return true;
    }
    const size_t space = step.find(' ');
    const std::string verb = step.substr(0, space);
    // "CarSelectionManager.UnlockCar 2" splits into the call and "2"; a step without a space is
    // all verb and has an empty argument.
    const std::string arg = space == std::string::npos ? "" : step.substr(space + 1);
    if (verb == "bought") {
        if (!CarUnlocked(std::stoi(arg)))
            return abandon("buying car " + arg + " did not unlock it");
        carsBought_.push_back(std::stoi(arg));
        return true;
    }
    if (verb == "chosen") {
        if (engine::Prefs::GetInt("CarNum", 0) != std::stoi(arg))
            return abandon("selecting car " + arg + " did not choose it");
        return true;
    }
    if (!ClickWired(verb.c_str(), arg)) return abandon("no button for " + step);
    return true;
}

// Weighs two futures, finger down and finger up, and passes the choice to Reach. Outside normal
// driving the finger is lifted at once, without the reflex delay.
void AutoplayBot::Drive(game::Level& level) {
    const game::GameManager* manager = game::GameManager::Instance.get();
    const bool resumed = manager && manager->currentState == game::GameState::GameResume;
    if (!resumed || level.instantBrake || level.winShow) {
        SetHold(false);
        return;
    }
    const bool crashIfHeld = Collides(level, true);
    if (holding_) {
        ++heldFrames_;
        // A press the game refused leaves the car standing: lift the finger and try again.
        const bool refused = heldFrames_ > 10 && level.currentSpeedMultiplier == 0.f;
        // Lifted directly, past the reflexes. heldFrames_ gives the press 10 frames to get the car
        // moving before it counts as refused.
        if (refused) SetHold(false);
        // Lets go when that avoids a collision which holding on would cause. If both futures
        // collide it keeps driving, since braking would not help.
        Reach(!refused && !(crashIfHeld && !Collides(level, false)));
    } else {
        // From standing, presses when the way is clear, or when staying put would be hit as well.
        Reach(!crashIfHeld || Collides(level, false));
    }
}

// Without reflexes the finger follows in the same frame. Otherwise a change of decision sets a due
// time, and the touch comes once that has passed; a decision taken back before then leaves no
// touch.
void AutoplayBot::Reach(bool hold) {
    if (reflexes_.reactionSeconds <= 0 && reflexes_.jitterSeconds <= 0 &&
        reflexes_.hesitationSeconds <= 0) {
        SetHold(hold);
        return;
    }
    const double now = session_.world().time();
    if (hold != intended_) {
        intended_ = hold;
        std::normal_distribution<double> noise(0.0, reflexes_.jitterSeconds);
        std::uniform_real_distribution<double> hesitation(0.0, reflexes_.hesitationSeconds);
        // Drawn for presses alone, so a release takes no number from the generator here.
        const double extra = hold ? hesitation(hands_) : 0.0;
        // With a reaction of 0.3 s, noise of -0.05 s and a hesitation of 0.8 s, a press comes 1.05
        // s from now, while a release with the same noise comes after 0.25 s. The maximum keeps
        // strong negative noise from putting the action in the past.
        actAt_ = now + std::max(0.0, reflexes_.reactionSeconds + noise(hands_)) + extra;
    }
    // A press that did not get through leaves holding_ false, so it is tried again on the next
    // frame with no new delay.
    if (intended_ != holding_ && now >= actAt_) SetHold(intended_);
}

// Moves the car along its road in small steps, places each traffic car where its animation will be
// at that time, and returns true at the first pair closer than clearance_. With no road, no level
// manager or no active traffic there is nothing to meet, and the answer is false.
bool AutoplayBot::Collides(game::Level& level, bool hold) const {
    engine::SplineAnimator* road = level.roadAnimator.get();
    engine::SplineContainer* container = road ? road->container() : nullptr;
    game::LevelManager* levels = game::LevelManager::Instance.get();
    if (!container || !levels) return false;
    if (roadLength_ <= 0.f) roadLength_ = container->CalculateLength();
    if (roadLength_ <= 0.f) return false;

    // Read once before the simulation. The pointers are used within this call and not kept.
    struct Traffic {
        engine::SplineAnimator* animator;
        engine::SplineContainer* lane;
        float t0;
        float duration;
    };
    std::vector<Traffic> traffic;
    for (const auto& ref : levels->_instantiatedAiSpawnCars) {
        engine::GameObject* car = ref.get();
        if (!car || !car->activeInHierarchy()) continue;
        auto* animator = car->GetComponent<engine::SplineAnimator>();
        if (!animator || !animator->container()) continue;
        traffic.push_back({animator, animator->container(), animator->normalizedTime(),
                           std::max(animator->duration(), 0.01f)});
    }
    if (traffic.empty()) return false;

    float t = road->normalizedTime();
    // A new press starts from standing; a held press keeps its speed.
    float s = hold && !holding_ ? 0.f : level.currentSpeedMultiplier;
    const float s0 = level.currentSpeedMultiplier;
    // The lower bound keeps the divisions below from dividing by zero when the transition is
    // instant.
    const float ramp = std::max(level.transitionDuration, 0.01f);
    for (double tau = 0; tau <= reflexes_.lookAheadSeconds; tau += PredictionStep) {
        const auto dt = static_cast<float>(PredictionStep);
        if (hold) {
            // Speed rises in a straight line to 1. With a transition of 0.5 s a step adds about
            // 0.067, so a standing car is at full speed after about 15 steps.
            s = std::min(1.f, s + dt / ramp);
        } else {
            // The curve gives the share of the speed at release that is left: halfway through the
            // transition it is read at 0.5 and multiplied by s0. After the transition the car
            // stands.
            const float u = std::clamp(static_cast<float>(tau) / ramp, 0.f, 1.f);
            s = tau < ramp ? level.easeOutCurve.Evaluate(u) * s0 : 0.f;
        }
        // Turns the distance of one step into a share of the road's length, as positions on the
        // spline run from 0 to 1.
        t = std::min(1.f, t + s * game::Level::FullSpeed * dt / roadLength_);
        const glm::vec3 p = container->EvaluatePosition(t);
        for (const Traffic& c : traffic) {
            float tn = c.t0;
            if (c.animator->IsPlaying()) {
                // Traffic loops: from 0.9 with a duration of 10 s, 1.5 s ahead gives 1.05, which
                // the next line wraps to 0.05. An animation that is not playing stays where it is.
                tn += static_cast<float>(tau) / c.duration;
                tn -= std::floor(tn);
            }
            // Strictly less, so a clearance of 0 never reports a collision.
            if (GroundDistance(p, c.lane->EvaluatePosition(tn)) < clearance_) return true;
        }
        if (t >= 1.f) break;
    }
    return false;
}

// The argument must be a whole number, as std::stoi throws on other text. When no button matches,
// failure_ is set and the run ends.
bool AutoplayBot::ClickWired(const char* call, const std::string& arg) {
    engine::Arg wanted;
    if (!arg.empty()) wanted = std::stoi(arg);
    engine::Button* button = FindWiredButton(session_.world(), call, wanted);
    if (!button) {
        failure_ =
            std::string("no active button wired to ") + call + (arg.empty() ? "" : " ") + arg;
        return false;
    }
    return ClickObject(&button->gameObject());
}

// Goes through a touch on the widget, so a button the touch cannot reach fails the run. `object`
// must not be null.
bool AutoplayBot::ClickObject(engine::GameObject* object) {
    if (!input_.TouchWidget(*object, HostInput::Touch::Click)) {
        failure_ = "a tap on '" + object->path() + "' did not reach it";
        return false;
    }
    return true;
}

// holding_ mirrors the finger. It changes to true only after the press was delivered, so a failed
// press can be repeated; a release is noted even when the hold area is gone.
void AutoplayBot::SetHold(bool hold) {
    if (hold == holding_) return;
    engine::HoldArea* area = FindHoldArea(session_.world());
    if (hold) {
        if (!area || !input_.TouchWidget(area->gameObject(), HostInput::Touch::Press)) return;
        // Ends shopping for this run; see the condition in Act.
        pressedThisRun_ = true;
        heldFrames_ = 0;
    } else if (area) {
        input_.TouchWidget(area->gameObject(), HostInput::Touch::Release);
    }
    holding_ = hold;
}

// Returns 1 when a session does not open or a try did not end, 0 otherwise.
// options.difficultyPlayers must be set.
int RunDifficulty(const AppOptions& options) {
    engine::Log::SetStderrEnabled(false);
    const int players = *options.difficultyPlayers;
    // One data folder per process, so that batteries may run side by side.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() /
        ("curbside-difficulty-" + std::to_string(getpid()) + "-" + std::to_string(options.seed));
    std::cout << "# first tries won by " << players << " players (look ahead "
              << PlayerLookAheadSeconds[0] << "-" << PlayerLookAheadSeconds[1] << " s, reaction "
              << PlayerReactionSeconds[0] << "-" << PlayerReactionSeconds[1] << " s, timing noise "
              << PlayerJitterSeconds << " s, up to " << PlayerHesitationSeconds
              << " s before setting off, clearance " << PlayerClearance << ")\n"
              << "# level  won  tries  share\n";
    // One generator runs through all levels and players, so a player's abilities depend on how
    // many were drawn before.
    std::mt19937_64 draw(options.seed);
    int failures = 0;
    for (int level = 0;; ++level) {
        int won = 0, played = 0;
        bool exists = true;
        for (int player = 0; player < players && exists; ++player) {
            // The previous player's session is already closed here, as it lives inside the loop
            // body. Clearing the folder before the next one opens gives a fresh install.
            std::filesystem::remove_all(scratch);
            AppSession::Settings settings = AppSession::FromOptions(options);
            settings.dataDir = scratch;
            // level * players + player is a different number for each try: with seed 1 and 100
            // players, player 5 of level index 2 gets 1000003 + 205 = 1000208.
            settings.seed =
                options.seed * 1000003u + static_cast<uint64_t>(level * players + player);
            AppSession session(settings);
            if (!session.Open()) return 1;
            // The number of levels is not known beforehand: the first missing one ends the inner
            // loop and then the outer one, without a row in the table.
            exists = engine::Resources::Exists("Levels/Level" + std::to_string(level));
            if (!exists) break;
            // Set after the session has opened and before its first step. Both numbers go
            // together: one picks the level, the other is the number shown.
            engine::Prefs::SetInt("LevelNum", level);
            engine::Prefs::SetInt("LevelNumText", level);
            std::ostringstream quiet;
            AutoplayBot bot(session, quiet, quiet);
            MakeImperfect(bot, draw, settings.seed);
            const AutoplayBot::Outcome outcome = bot.PlayFirstTry();
            // A try that did not end still counts as played, so it lowers the share as a loss
            // would.
            if (outcome == AutoplayBot::Outcome::Unfinished) ++failures;
            won += outcome == AutoplayBot::Outcome::Won;
            ++played;
        }
        if (!exists) break;
        std::printf("%7d  %3d  %5d  %5.1f\n", level + 1, won, played, 100.0 * won / played);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(scratch);
    if (failures) std::cout << "# " << failures << " tries did not end\n";
    return failures ? 1 : 0;
}

namespace {

// Unlike the difficulty battery it keeps each player's folder, as the analytics path printed at
// the end points there. Both player and level counts must be set.
int RunPlayers(const AppOptions& options) {
    const int players = *options.autoplayPlayers, levels = *options.autoplayLevels;
    std::mt19937_64 draw(options.seed);
    std::uniform_int_distribution<int> patience(2, 5);
    int broken = 0;
    for (int player = 1; player <= players; ++player) {
        const std::filesystem::path folder = options.dataDir / ("player-" + std::to_string(player));
        std::filesystem::remove_all(folder);
        AppSession::Settings settings = AppSession::FromOptions(options);
        settings.dataDir = folder;
        // The large factor keeps neighbouring seeds apart: player 1 gets 1000004 with seed 1 and
        // 2000007 with seed 2.
        settings.seed = options.seed * 1000003u + static_cast<uint64_t>(player);
        std::ostringstream lines;
        int result = 0;
        bool gaveUp = false;
        int won = 0;
        {
            AppSession session(settings);
            AutoplayBot bot(session, lines, lines);
            MakeImperfect(bot, draw, settings.seed);
            // The third draw per player, after the two in MakeImperfect; both ends of the range, 2
            // and 5, can come up.
            bot.setPatience(patience(draw));
            result = bot.Run(levels);
            // Copied out here because the bot ends with this block, while the results are printed
            // after the session has closed.
            won = bot.levelsWon();
            gaveUp = bot.gaveUp();
        }  // closing the app writes its analytics file
        std::cout << "player " << player << ": " << won << " of " << levels << " levels won"
                  << (gaveUp ? ", gave up on level " + std::to_string(won + 1) : "") << "\n";
        // The player's own lines are printed just for a broken run; one who gave up has result 0
        // and is not counted as broken.
        if (result != 0) {
            ++broken;
            std::cout << lines.str();
        }
        std::cout.flush();
    }
    std::cout << "analytics: " << (options.dataDir / "player-*" / "analytics.jsonl").string()
              << "\n";
    return broken ? 1 : 0;
}

}  // namespace

// Returns 2 when the recording cannot start, otherwise the result of the run. The player series is
// handed over before a session or a recorder is made here.
int RunAutoplay(const AppOptions& options) {
    // The bot reports its own lines; the game's log is checked for errors.
    engine::Log::SetStderrEnabled(false);
    if (options.autoplayPlayers) return RunPlayers(options);
    AppSession session(AppSession::FromOptions(options));
    AutoplayBot bot(session, std::cout, std::cerr);
    std::unique_ptr<ReplayRecorder> recorder;
    // Started before Run, so that the recorder is in place for the bot's first input. It is
    // declared after the bot and therefore destroyed before the input it is attached to.
    if (!StartRecording(options, "autoplay", bot.input(), recorder)) return 2;
    const int result = bot.Run(*options.autoplayLevels);
    FinishRecording(bot.input(), recorder.get());
    return result;
}

}  // namespace app
