// The shipped game through the script driver, as a player would play it.
#include <gtest/gtest.h>

#include <sstream>

#include "driver_fixture.h"

namespace {

using apptest::Json;

// Compares whole paths, so the bare name of a panel does not match. The state is const here, and
// nlohmann's const operator[] cannot add a missing key, so `panels` has to be present.
bool HasPanel(const Json& state, const std::string& panel) {
    for (const auto& p : state["panels"])
        if (p == panel) return true;
    return false;
}

// Each test begins with the app launched on the shipped assets, seed 1 and an empty set of
// overrides. Commands go through Ok, whose checks are EXPECTs: a refused command marks the test
// failed but lets it run on.
class GameFlowTest : public apptest::DriverTest {
  protected:
    // The base runs first, so logging to stderr is off before the launch. If the session does not
    // open, the ASSERT in Launch is a fatal failure during SetUp and gtest skips the test body,
    // which would otherwise use a null `driver_`.
    void SetUp() override {
        DriverTest::SetUp();
        Launch();
    }

    // From the splash scene of a fresh install: the consent dialogue, the start-up app-open ad,
    // then the first frame of the game scene.
    void ToGame() {
        Ok("wait-for ConsentDialogue/Panel/AgeSlider 5");
        // The consent button starts out disabled and sliding to 18 enables it, so the slide has to
        // come before the click.
        Ok("slide AgeSlider 18");
        Ok("click ConsentButton");
        EnterGame();
    }
    // The splash scene once consent is stored: closing the app-open ad opens the game.
    void EnterGame() {
        // Polls up to 100 times, 0.1 s apart, so it gives up after about 10 s on the frame clock.
        // Running out is not reported here; the format check on `ad close` below is what tells
        // that the expected ad was there.
        for (int i = 0; i < 100 && Ok("state")["ads"]["shown"].is_null(); ++i)
            Ok("wait 0.1");
        EXPECT_EQ(Ok("ad close")["format"], "app_open");
        Ok("wait-for Canvas/MainScreen/HoldArea 5");
        Ok("step 1");  // the connectivity panel hides in its first frame
    }

    // Holds to drive, lifting the finger at each stop and pressing again once the input is back,
    // until the win or
    // the fail panel shows; returns the state of that moment.
    Json DriveUntilPanel(double limitSeconds = 60) {
        // Mirrors the finger, so that press and release are sent only when it changes and not on
        // every poll.
        bool held = false;
        // Only the waits count towards the limit: 60 s is about 600 rounds of one state query, at
        // most one finger change and one 0.1 s wait.
        for (double t = 0; t < limitSeconds; t += 0.1) {
            Json s = Ok("state");
            // Looked at before the finger is touched, so the returned state is that of the moment
            // the panel was seen. No release is sent on this path: the finger may still be down
            // when the caller goes on.
            if (HasPanel(s, "Canvas/WinPanel") || HasPanel(s, "Canvas/FailPanel")) return s;
            const bool stopped = s["level"]["flags"]["instantBrake"].get<bool>();
            // Release and press sit in separate branches, so they are at least one 0.1 s wait
            // apart. The next press needs both the brake flag cleared and the game back in
            // GameResume.
            if (held && stopped) {
                Ok("release");
                held = false;
            } else if (!held && !stopped && s["gameState"] == "GameResume") {
                Ok("press");
                held = true;
            }
            Ok("wait 0.1");
        }
        // This failure does not stop the test. Callers assert on the panel in the returned state,
        // and that assertion ends the test.
        ADD_FAILURE() << "no panel within " << limitSeconds << " s";
        return Ok("state");
    }

    // A click that reloads the game scene: the load comes at the end of the next frame, the new
    // level in the frame after.
    void AwaitNewRun() {
        // The load has to happen before the wait: the old scene has a HoldArea of its own, which
        // would satisfy the wait at once.
        Ok("step 1");
        Ok("wait-for Canvas/MainScreen/HoldArea 2");
        Ok("step 1");
    }

    // Closes the interstitial that a win or a retry may bring.
    void CloseInterstitial() {
        if (!Ok("state")["ads"]["shown"].is_null()) Ok("ad close");
    }
};

TEST_F(GameFlowTest, FreshInstallGoesThroughTheConsentDialogueAndSplashToLevelOne) {
    Json s = Ok("state");
    EXPECT_EQ(s["scene"], "Splash");
    EXPECT_FALSE(s["prefs"].contains("consent"));
    Ok("wait-for ConsentDialogue/Panel/AgeSlider 5");
    s = Ok("state");
    // Checked before and after the slide, so the test shows that the slider is what enables the
    // button.
    EXPECT_FALSE(s["controls"]["ConsentDialogue/Panel/ConsentButton"]["interactable"]);
    Ok("slide AgeSlider 18");
    EXPECT_TRUE(Ok("state")["controls"]["ConsentDialogue/Panel/ConsentButton"]["interactable"]);
    Ok("click ConsentButton");
    s = Ok("state");
    EXPECT_EQ(s["prefs"]["consent"], 1);
    EXPECT_FALSE(HasPanel(s, "ConsentDialogue/Panel"));
    EnterGame();

    s = Ok("state");
    EXPECT_EQ(s["scene"], "Game");
    EXPECT_EQ(s["gameState"], "GameResume");
    EXPECT_EQ(s["level"]["template"], "Level0");
    // Nothing has pressed the hold area yet, so the car still stands at the start of its path.
    EXPECT_EQ(s["level"]["t"], 0.0);
    EXPECT_EQ(s["car"]["name"], "Car0");
    EXPECT_EQ(s["labels"]["Canvas/MainScreen/LevelNumBar/LevelNumText"], "Level 1");
    EXPECT_EQ(s["labels"]["Canvas/MainScreen/CashBar/CashText"], "50");
    EXPECT_FALSE(s["traffic"].empty());
    // Comparing the whole array also proves that no other panel is open. It relies on the last
    // step in EnterGame, which lets the connectivity panel hide.
    EXPECT_EQ(s["panels"], Json::array({"Canvas/MainScreen"}));
}

TEST_F(GameFlowTest, AWinAndNextGoToLevelTwoWithFiftyMore) {
    ToGame();
    Json s = DriveUntilPanel();
    ASSERT_TRUE(HasPanel(s, "Canvas/WinPanel"));
    // An exact comparison: a win leaves `t` at 1.0 itself, not merely close to it.
    EXPECT_EQ(s["level"]["t"], 1.0);
    CloseInterstitial();
    Ok("click NextButton");
    AwaitNewRun();
    s = Ok("state");
    EXPECT_EQ(s["level"]["template"], "Level1");
    // The stored number counts from 0 and the label from 1: after one win `LevelNum` is 1, the
    // template is Level1 and the bar reads "Level 2".
    EXPECT_EQ(s["prefs"]["LevelNum"], 1);
    EXPECT_EQ(s["prefs"]["LevelNumText"], 1);
    // A fresh install shows 50 and the win adds 50, which makes 100.
    EXPECT_EQ(s["prefs"]["Cash"], 100);
    EXPECT_EQ(s["labels"]["Canvas/MainScreen/LevelNumBar/LevelNumText"], "Level 2");
    EXPECT_EQ(s["labels"]["Canvas/MainScreen/CashBar/CashText"], "100");
}

TEST_F(GameFlowTest, ACrashAndARevivePutTheCarBackAndMoveTheTrafficAgain) {
    // Counting from 0, 4 is the fifth level. It is set while the splash scene is up, before ToGame
    // brings in the level that depends on it.
    Ok("pref set LevelNum int 4");
    ToGame();
    Json s = DriveUntilPanel();
    ASSERT_TRUE(HasPanel(s, "Canvas/FailPanel")) << "the fifth level crashes a blind driver";
    const float crashedAt = s["level"]["t"];
    // A crash stops the whole traffic, not just the car that was hit.
    for (const auto& car : s["traffic"])
        EXPECT_FALSE(car["playing"]) << car["path"];
    // Other sounds may be in the list at the same time, so one matching clip anywhere in it is
    // enough.
    bool failSound = false;
    for (const auto& sound : s["sounds"])
        failSound = failSound || sound["clip"] == "GameFail";
    EXPECT_TRUE(failSound);

    Ok("click ContinueButton");
    EXPECT_EQ(Ok("state")["ads"]["shown"]["format"], "rewarded");
    Ok("ad reward");
    Ok("step 1");
    s = Ok("state");
    EXPECT_FALSE(HasPanel(s, "Canvas/FailPanel"));
    EXPECT_EQ(s["gameState"], "GameResume");
    // The revive puts the car 0.02 back along its path: a crash at 0.50 resumes at 0.48. The
    // tolerance of 0.0001 leaves room for float rounding but hardly for driving on.
    EXPECT_NEAR(s["level"]["t"].get<float>(), crashedAt - 0.02f, 1e-4);
    // The hit car stays in the traffic list and counts as playing, but is inactive. Exactly one
    // such car is expected, so the others must have stayed visible.
    int hidden = 0;
    for (const auto& car : s["traffic"]) {
        EXPECT_TRUE(car["playing"]) << car["path"];
        hidden += car["active"] ? 0 : 1;
    }
    EXPECT_EQ(hidden, 1) << "the car that was hit is hidden";
    EXPECT_EQ(s["prefs"]["LevelNum"], 4);
}

// The countdown runs on under the revive video, which can outlast it; the revive still comes, and
// the next crash gives ten seconds with a working continue button.
TEST_F(GameFlowTest, AReviveVideoThatOutlastsTheCountdownLeavesTheNextCrashRevivable) {
    Ok("pref set LevelNum int 4");
    ToGame();
    ASSERT_TRUE(HasPanel(DriveUntilPanel(), "Canvas/FailPanel"));
    const std::string continueBtn = "Canvas/FailPanel/Window/ContinueButton";
    // Uses up 8 of the 10 seconds, leaving about 2 for the video to outlast.
    Ok("wait 8");
    Ok("click ContinueButton");
    const Json video = Ok("state")["ads"]["shown"];
    ASSERT_EQ(video["format"], "rewarded");
    // The length is read from the shown ad, so the wait follows the video's own reward time.
    Ok("wait " + std::to_string(video["rewardSeconds"].get<double>()));
    // Confirms the setup: the countdown really ran out under the video. Without this the test
    // could pass without reaching the case it is about.
    ASSERT_FALSE(Ok("state")["controls"][continueBtn]["interactable"]) << "the time ran out";
    Ok("ad reward");
    Ok("step 1");
    ASSERT_FALSE(HasPanel(Ok("state"), "Canvas/FailPanel")) << "revived all the same";

    // Calls the outcome directly, so the test need not drive into another car.
    Ok("call GameManager GameManager.GameFail");  // the next crash's outcome
    Ok("step 1");
    const Json s = Ok("state");
    ASSERT_TRUE(HasPanel(s, "Canvas/FailPanel"));
    // A full 10 again shows that the expired countdown did not carry over into this crash.
    EXPECT_EQ(s["labels"]["Canvas/FailPanel/Window/Timer/CountdownText"], "10");
    EXPECT_TRUE(s["controls"][continueBtn]["interactable"]);
}

TEST_F(GameFlowTest, ARetryKeepsTheLevelAndTheCash) {
    Ok("pref set LevelNum int 4");
    // Differs from the 50 of a fresh install, so a retry that reset the cash would show.
    Ok("pref set Cash int 120");
    ToGame();
    ASSERT_TRUE(HasPanel(DriveUntilPanel(), "Canvas/FailPanel"));
    Ok("click RetryButton");
    CloseInterstitial();
    AwaitNewRun();
    const Json s = Ok("state");
    EXPECT_EQ(s["level"]["template"], "Level4");
    EXPECT_EQ(s["level"]["t"], 0.0);
    EXPECT_EQ(s["prefs"]["LevelNum"], 4);
    EXPECT_EQ(s["prefs"]["Cash"], 120);
    // A win stores this key, as the level two test checks, so its absence shows that the retry was
    // not counted as one.
    EXPECT_FALSE(s["prefs"].contains("LevelNumText"));
    EXPECT_EQ(s["labels"]["Canvas/MainScreen/CashBar/CashText"], "120");
}

TEST_F(GameFlowTest, ABoughtCarDrivesTheNextLevel) {
    Ok("pref set Cash int 200");
    ToGame();
    Ok("click CarSelectionButton");
    Ok("click Lock1");
    EXPECT_EQ(Ok("state")["labels"]["Canvas/CarSelectionPanel/Slots/Slot1/Lock1/Price"], "150");
    Ok("click UnlockButton");
    Json s = Ok("state");
    EXPECT_EQ(s["prefs"]["CarUnlocked_1"], 1);
    // 200 less the price of 150 leaves 50.
    EXPECT_EQ(s["prefs"]["Cash"], 50);
    EXPECT_EQ(s["car"]["name"], "Car0") << "a buy alone changes no car";
    // Owning and driving are separate: the unlock only stores the purchase, and the car changes
    // once it is picked and confirmed with the select button.
    Ok("click CarButton1");
    Ok("click SelectButton");
    s = Ok("state");
    EXPECT_EQ(s["prefs"]["CarNum"], 1);
    EXPECT_EQ(s["car"]["name"], "Car1");
    EXPECT_FALSE(HasPanel(s, "Canvas/CarSelectionPanel"));

    ASSERT_TRUE(HasPanel(DriveUntilPanel(), "Canvas/WinPanel"));
    CloseInterstitial();
    Ok("click NextButton");
    AwaitNewRun();
    s = Ok("state");
    EXPECT_EQ(s["level"]["template"], "Level1");
    EXPECT_EQ(s["car"]["name"], "Car1");
    // The path shows that the car hangs under the new level's mount and is not left over from the
    // old level.
    EXPECT_EQ(s["car"]["path"], "Level1/CarMount/Car1");
}

TEST_F(GameFlowTest, TheSwitchesSurviveARestart) {
    ToGame();
    Ok("click SettingsButton");
    // The click answers with the switch's new value, and 0 means off.
    EXPECT_FLOAT_EQ(Ok("click Music/Switch")["value"].get<float>(), 0.f);
    EXPECT_FLOAT_EQ(Ok("click Vibration/Switch")["value"].get<float>(), 0.f);
    Ok("click Canvas/SettingsPanel/Window/CloseButton");
    const Json before = Ok("state")["prefs"];

    Ok("restart");
    EXPECT_EQ(Ok("state")["scene"], "Splash");
    EnterGame();  // no consent dialogue this time
    Ok("click SettingsButton");
    const Json s = Ok("state");
    EXPECT_EQ(s["prefs"]["Music"], before["Music"]);
    EXPECT_EQ(s["prefs"]["Vibration"], before["Vibration"]);
    // Sound was not touched, so no pref is stored for it, yet its switch below shows 1, which is
    // the default.
    EXPECT_FALSE(s["prefs"].contains("Sound"));
    EXPECT_EQ(s["controls"]["Canvas/SettingsPanel/Window/Music/Switch"]["value"], 0.0);
    EXPECT_EQ(s["controls"]["Canvas/SettingsPanel/Window/Sound/Switch"]["value"], 1.0);
    EXPECT_EQ(s["controls"]["Canvas/SettingsPanel/Window/Vibration/Switch"]["value"], 0.0);
}

// Matches a fragment anywhere in a line's text, so prefixes and trailing details of the message do
// not matter.
bool LogHas(const Json& log, const std::string& fragment) {
    for (const auto& line : log["lines"])
        if (line["text"].get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
}

TEST_F(GameFlowTest, RealTimeWaitsFollowTheFrameClock) {
    // Offline, the remote values fail to load; the next attempt comes 60 s of real time later.
    Ok("net off");
    Ok("wait 1");
    EXPECT_TRUE(LogHas(Ok("log"), "fetch failed"));
    Ok("net on");
    // The failure falls within the first second, so the retry is due between 60 and 61 s. At 1 +
    // 59 = 60 s it must not have begun; at 61.5 s it must have finished.
    Ok("wait 59");
    EXPECT_FALSE(LogHas(Ok("log"), "Fetching data"));
    Ok("wait 1.5");
    EXPECT_TRUE(LogHas(Ok("log"), "Remote data loaded"));
}

TEST_F(GameFlowTest, TheSameScriptFromTheSameSeedGivesTheSameHash) {
    // Uses fixed waits in place of the polling helpers, so both runs receive exactly the same
    // commands.
    const std::string script =
        "wait-for AgeSlider 5\nslide AgeSlider 18\nclick ConsentButton\nwait 3\nad close\n"
        "wait-for Canvas/MainScreen/HoldArea 5\nstep 1\npress\nwait 2.5\nrelease\nwait 1\n"
        "press\nwait 4\nstate\n";
    const auto first = Run(script);
    ASSERT_EQ(lastStatus_, 0) << first.back().dump();
    const Json a = first.back();
    // Guards against an empty comparison: two runs in which the car never moved would also agree.
    EXPECT_GT(a["level"]["t"].get<float>(), 0.1f);
    // The first run stored consent in its own folder. Reusing that folder would skip the consent
    // dialogue, and the script's first lines would no longer fit.
    test::TempFolder fresh;
    Launch({}, 1, fresh.path());  // a new install, the same seed
    const auto second = Run(script);
    EXPECT_EQ(second.back()["hash"], a["hash"]) << a.dump() << "\n" << second.back().dump();
    EXPECT_EQ(second.back()["traffic"], a["traffic"]);
}

}  // namespace
