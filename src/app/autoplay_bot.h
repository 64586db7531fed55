#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/host_input.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {
class Level;
class UIManager;
}  // namespace game

namespace app {

class AppSession;
struct AppOptions;

// Plays levels from the stored progress as a plain player would, through the screen's widgets:
// holds to drive and lets go when a traffic car is about to cross the car's way, takes the revive
// and every third win the doubled reward by watching the rewarded video, retries after a fail,
// answers the consent dialogue and closes other ads, and buys the next car once the cash allows.
// Prints one line per level and a summary; stops at the first broken invariant (cash below 0,
// the shown level number going down, an unlocked car locked again, an error line in the log,
// a level that does not end).
class AutoplayBot {
  public:
    // A level that takes longer than this (game time) counts as stuck.
    static constexpr double LevelTimeoutSeconds = 900.0;
    static constexpr int RevivesPerTry = 1;
    static constexpr int DoubledRewardEvery = 3;
    // How close (centre to centre, on the ground) the driver lets a traffic car come: half a car,
    // half a bus and a margin. 0 drives blind.
    static constexpr float DefaultClearance = 7.5f;

    // How far ahead the driver looks.
    static constexpr double DefaultLookAheadSeconds = 1.5;

    // A player's eyes and hands: how far ahead the traffic is judged, how long after seeing the
    // need to press or let go the finger follows, and how much that delay wavers from one
    // action to the next.
    struct Reflexes {
        double lookAheadSeconds = DefaultLookAheadSeconds;
        double reactionSeconds = 0;  // 0: in the frame the need is seen
        double jitterSeconds = 0;    // standard deviation of each action's extra delay
        // A press from standing waits up to this much longer (uniformly): players do not all
        // set off at the same moment, so they meet the traffic at different points of its loop.
        double hesitationSeconds = 0;
        uint64_t seed = 1;
    };
    enum class Outcome { Won, Lost, Unfinished };

    AutoplayBot(AppSession& session, std::ostream& out, std::ostream& progress);

    // Plays `levels` levels; 0 when all ended with no broken invariant, 1 otherwise.
    int Run(int levels);
    // Plays the stored level once: the first win or crash ends it.
    Outcome PlayFirstTry();

    void setClearance(float radius) { clearance_ = radius; }
    void setReflexes(const Reflexes& reflexes);
    // After this many failed tries of one level the player stops playing (Run ends without a
    // broken invariant); 0 never gives up.
    void setPatience(int tries) { patience_ = tries; }

    int levelsWon() const { return levelsPlayed_; }
    // Where the bot's input goes (a recording taps it there).
    HostInput& input() { return input_; }
    bool gaveUp() const { return gaveUp_; }

  private:
    struct LevelRecord {
        int shownNumber = 0;  // "Level n" on the screen
        std::string templatePath;
        int tries = 1;
        int revives = 0;
        bool doubled = false;
        double startTime = 0;
    };

    // One frame's decisions; false once an invariant broke (with `failure_` set).
    bool Act();
    bool CheckInvariants();
    bool AnswerAds();
    bool AnswerConsent();
    void OnNewRun(game::UIManager& ui);
    bool HandleWin(game::UIManager& ui);
    bool HandleFail();
    // Plans a visit to the car screen (the first look at the prices, or buying the next car
    // once the cash is above its price); false when there is nothing to do there.
    bool ShopForCar();
    bool ShopStep();
    void Drive(game::Level& level);
    // Moves the finger to `hold` as the reflexes allow.
    void Reach(bool hold);
    // Whether the car meets traffic within the horizon when held (or let go).
    bool Collides(game::Level& level, bool hold) const;
    bool ClickWired(const char* call, const std::string& arg = {});
    bool ClickObject(engine::GameObject* object);
    void SetHold(bool hold);
    void FinishLevel();
    void Report(const std::string& line);

    AppSession& session_;
    HostInput input_;
    std::ostream& out_;
    std::ostream& progress_;
    std::string failure_;
    float clearance_ = DefaultClearance;
    Reflexes reflexes_;
    int patience_ = 0;
    bool gaveUp_ = false;
    std::mt19937_64 hands_;
    bool intended_ = false;  // what the player has decided, and from when the finger follows
    double actAt_ = 0;

    // The run of the current scene and what the bot did in it.
    engine::Ref<game::UIManager> ui_;
    bool holding_ = false;
    int heldFrames_ = 0;
    mutable float roadLength_ = 0;  // of the current run's road, measured once
    double waitUntil_ = 0;          // game time before which the bot leaves the screens alone
    bool wantReward_ = false;
    bool pressedThisRun_ = false;
    int revivesThisTry_ = 0;
    bool reviveClicked_ = false;
    // The win or fail panel on screen has been seen (the first sight waits a moment).
    bool panelActed_ = false;
    bool wantDoubled_ = false;
    int cashAtWin_ = 0;
    bool firstLevelStarted_ = false;

    // The shop: prices as the car screen showed them, and the steps of a purchase.
    std::vector<int> prices_;
    std::vector<std::string> shopSteps_;
    bool shopLooked_ = false;

    LevelRecord level_;
    int levelsPlayed_ = 0;
    int levelsWanted_ = 0;
    int doubledRewards_ = 0;
    int totalRevives_ = 0;
    int totalRetries_ = 0;
    std::vector<int> carsBought_;

    // Invariants.
    int lastShownLevel_ = -1;
    std::set<int> unlockedCars_;

    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastProgress_;
};

// `curbside --headless --autoplay N`; with `--players P`, P imperfect players (as in the
// difficulty battery, each with a patience of 2 to 5 failed tries per level) play N levels from
// fresh installs in the folders player-1 ... player-P of the data folder, and one line per player
// says how far they got.
int RunAutoplay(const AppOptions& options);

// `curbside --difficulty N`: N imperfect players (a shorter look ahead, less room, a reaction of
// 0.2 to 0.4 s and timing noise) take the first try of every level, each from a fresh install
// and its own seed; prints the share of first tries won per level.
int RunDifficulty(const AppOptions& options);

}  // namespace app
