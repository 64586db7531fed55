#include <gtest/gtest.h>

#include <stdexcept>

#include "app/frame_view.h"
#include "app/game_state_json.h"
#include "driver_fixture.h"
#include "engine/app.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/reflection.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "platform/haptics.h"
#include "platform/headless_haptics_backend.h"

namespace {

// The probe scene's controller: what the driver's commands should reach.
class DriverProbe : public engine::Component {
  public:
    // Static, so a test can read it without finding the component; it outlives a session, which is
    // why SetUp has to clear it.
    inline static std::vector<std::string> calls;
    float volume = 1.f;

    void HoldDown() { calls.push_back("down"); }
    void HoldUp() { calls.push_back("up"); }
    // The pref is written first and the label then shows the sum read back from it: 50 on top of
    // 50 gives the text "100". A scene without Canvas/Cash is accepted, but an object found there
    // must carry a Text.
    void AddCash(int amount) {
        engine::Prefs::SetInt("Cash", Cash() + amount);
        if (auto* label = engine::World::Current().Find("Canvas/Cash"))
            label->GetComponent<engine::Text>()->setText(std::to_string(Cash()));
    }
    int Cash() { return engine::Prefs::GetInt("Cash", 0); }
    void SetVolume(float v) { volume = v; }
    float Volume() { return volume; }
    void OpenStore() { engine::App::Get().OpenURL("market://details?id=probe"); }
    void Buzz() { platform::Haptics::Play(platform::HapticPreset::Selection); }
    // ShowResult runs half a second of game time after this call, which gives wait-for something
    // to wait for.
    void ShowResultLater() { Invoke("ShowResult", 0.5); }
    void ShowResult() {
        // Until this call the panel is inactive, so `click Close` does not find the button inside
        // it.
        engine::World::Current().Find("Canvas/ResultPanel", true)->SetActive(true);
    }
    // The text has to come back in the command's answer, and the throw has to leave an error line
    // in the log.
    void Boom() { throw std::out_of_range("level -1"); }
    void NextScene() { engine::World::Current().LoadScene(1); }
    // Draws from the shared generator, so the number depends on the seed and on the draws before
    // it.
    int Roll() { return engine::Random::Default().Range(0, 1000000); }

    // These names are what `call Probe DriverProbe.NAME` looks up; a name that is not listed, such
    // as Fly, answers "no operation".
    static void Describe(engine::TypeBuilder<DriverProbe>& t) {
        t.Op("HoldDown", &DriverProbe::HoldDown)
            .Op("HoldUp", &DriverProbe::HoldUp)
            .Op("AddCash", &DriverProbe::AddCash)
            .Op("Cash", &DriverProbe::Cash)
            .Op("SetVolume", &DriverProbe::SetVolume)
            .Op("Volume", &DriverProbe::Volume)
            .Op("OpenStore", &DriverProbe::OpenStore)
            .Op("Buzz", &DriverProbe::Buzz)
            .Op("ShowResultLater", &DriverProbe::ShowResultLater)
            .Op("ShowResult", &DriverProbe::ShowResult)
            .Op("Boom", &DriverProbe::Boom)
            .Op("NextScene", &DriverProbe::NextScene)
            .Op("Roll", &DriverProbe::Roll);
    }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(DriverProbe)

namespace {

using apptest::Json;

class ScriptDriverTest : public apptest::DriverTest {
  protected:
    // The calls are cleared before the launch, so the list holds those of this test's session
    // alone.
    void SetUp() override {
        DriverTest::SetUp();
        DriverProbe::calls.clear();
        Launch(apptest::ProbeAssets());
    }
};

TEST_F(ScriptDriverTest, StepAndWaitFollowTheFixedFrameTime) {
    auto answers = Run("step 3\nwait 1\n  # a comment\n\nwait 0.5 # half a second\nwait 0\n");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0]["frame"], 3);
    EXPECT_EQ(answers[1]["frame"], 63) << "one second at 1/60 is 60 frames";
    EXPECT_EQ(answers[2]["line"], 5);
    EXPECT_EQ(answers[2]["frame"], 93);
    EXPECT_NEAR(answers[2]["time"].get<double>(), 93.0 / 60, 1e-9);
    EXPECT_EQ(answers[3]["frame"], 93);
    EXPECT_EQ(lastStatus_, 0);
    // Real time is the frame clock too.
    EXPECT_DOUBLE_EQ(session_->world().realTime(), session_->world().time());
}

// `press` names no target; its answer gives the path of the object that took it.
TEST_F(ScriptDriverTest, PressAndReleaseReachTheHoldArea) {
    auto answers = Run("press\nstep 1\nrelease\n");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]["target"], "Canvas/HoldArea");
    EXPECT_EQ(DriverProbe::calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(lastStatus_, 0);
}

// The hold's finger stays down while another one taps the button: Cash at 50 shows that the tap
// arrived, and the single "up" that it did not end the hold.
TEST_F(ScriptDriverTest, AClickDuringAHoldTapsWithAnotherFinger) {
    auto answers = Run("press\nclick AddButton\nstep 1\nrelease\n");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(lastStatus_, 0) << answers[3].dump();
    EXPECT_EQ(DriverProbe::calls, (std::vector<std::string>{"down", "up"}))
        << "the hold ends only with its own release";
    EXPECT_EQ(Ok("state")["prefs"]["Cash"], 50);
}

// Two clicks of 50 each have to show alike in the stored pref, in the label and in what the
// component returns.
TEST_F(ScriptDriverTest, ClicksButtonsByPathOrUniqueName) {
    Ok("click Canvas/AddButton");
    Ok("click AddButton");
    const Json state = Ok("state");
    EXPECT_EQ(state["prefs"]["Cash"], 100);
    EXPECT_EQ(state["labels"]["Canvas/Cash"], "100");
    EXPECT_EQ(Ok("call Probe DriverProbe.Cash")["result"], 100);
}

// The value in the answer is the slider's own; the `call` after it reads what the slider passed on
// to the probe. The range is 0 to 1, so the centre gives 0.5 and 7 is held at 1.
TEST_F(ScriptDriverTest, ClickOnASliderCentreAndSlideSetItsValue) {
    EXPECT_FLOAT_EQ(Ok("click Volume")["value"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(Ok("call Probe DriverProbe.Volume")["result"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(Ok("slide Canvas/Volume 0.25")["value"].get<float>(), 0.25f);
    EXPECT_FLOAT_EQ(Ok("call Probe DriverProbe.Volume")["result"].get<float>(), 0.25f);
    EXPECT_FLOAT_EQ(Ok("slide Volume 7")["value"].get<float>(), 1.f) << "kept within the range";
}

TEST_F(ScriptDriverTest, WaitForAnswersWithTheGameTimeOrTimesOut) {
    auto answers =
        Run("wait-for Canvas/ResultPanel 0.25\ncall Probe DriverProbe.ShowResultLater\n"
            "wait-for ResultPanel\nclick Close\nstate\n");
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_FALSE(answers[0]["ok"]);
    EXPECT_NE(answers[0]["error"].get<std::string>().find("line 1:"), std::string::npos);
    // A failed command answers without a frame, so value() falls back to -1.
    EXPECT_EQ(answers[0].value("frame", -1), -1);
    EXPECT_TRUE(answers[2]["ok"]);
    const double shownAt = answers[2]["time"];
    // The first wait-for gives up after 0.25 s, or 15 frames, and the call follows at once. The
    // panel is due at 0.25 + 0.5 = 0.75 s, and two frames of delay are allowed, up to about 0.783
    // s.
    const double calledAt = 15.0 / 60;
    EXPECT_GE(shownAt, calledAt + 0.5 - 1e-9);
    EXPECT_LE(shownAt, calledAt + 0.5 + 2.0 / 60);
    EXPECT_TRUE(answers[3]["ok"]) << answers[3].dump();
    EXPECT_EQ(answers[4]["panels"], Json::array()) << "the close button hid the panel";
    EXPECT_EQ(lastStatus_, 1);
}

// Two `state` commands stand in a row with no frame between them: the first takes the links and
// haptics, the second finds none. A `call` runs no frame, so the single step makes the frame 1.
TEST_F(ScriptDriverTest, StateListsPanelsLabelsAndWhatHappenedSinceTheLastState) {
    auto answers =
        Run("call Probe DriverProbe.ShowResult\ncall Probe DriverProbe.OpenStore\n"
            "call Probe DriverProbe.Buzz\nstep 1\nstate\nstate\n");
    ASSERT_EQ(answers.size(), 6u);
    const Json& s = answers[4];
    EXPECT_EQ(s["scene"], "Probe");
    EXPECT_EQ(s["frame"], 1);
    EXPECT_EQ(s["panels"], Json::array({"Canvas/ResultPanel"}));
    EXPECT_EQ(s["labels"]["Canvas/ResultPanel/Title"], "Well done");
    EXPECT_EQ(s["links"], Json::array({"market://details?id=probe"}));
    EXPECT_EQ(s["haptics"], Json::array({"Selection"}));
    EXPECT_TRUE(s["level"].is_null()) << "no run controller in this scene";
    EXPECT_EQ(s["ads"]["shown"], nullptr);
    // The answer holds its own hash by now, so Hash has to leave that field out for the two to
    // agree.
    EXPECT_EQ(s["hash"], app::GameStateJson::Hash(s));
    EXPECT_EQ(answers[5]["links"], Json::array()) << "taken by the first state";
    EXPECT_EQ(answers[5]["haptics"], Json::array());
}

// A run that never asks for the state (the autoplay bot) keeps only the latest of what was heard,
// felt and opened, so its memory stays flat; a state then reports those, and only once.
TEST_F(ScriptDriverTest, WhatHappenedIsKeptBoundedUntilAStateTakesIt) {
    // The same capacity bounds the sounds, the haptics and the links; each gets 50 more than fit.
    constexpr size_t kept = engine::RecentRecord<int>::DefaultCapacity;
    constexpr size_t more = 50;
    engine::HeadlessAudioBackend* heard =
        session_->world().GetSystem<engine::AudioSystem>().headless();
    ASSERT_TRUE(heard);
    // A cast to a reference throws std::bad_cast for another backend, so the test fails here and
    // not through a null pointer later.
    auto& felt = dynamic_cast<platform::HeadlessHapticsBackend&>(platform::Haptics::Backend());
    const auto nth = [](const char* prefix, size_t i) { return prefix + std::to_string(i); };
    // Hands the sound straight to the backend, so the scene needs neither the clip nor a source
    // that plays it.
    const auto play = [heard](std::string clip) {
        engine::PlayedSound sound;
        sound.clip = std::move(clip);
        sound.source = "Probe";
        heard->Played(sound);
    };
    for (size_t i = 0; i < kept + more; ++i) {
        play(nth("Clip", i));
        platform::Haptics::Play(platform::HapticPreset::Selection);
        engine::App::Get().OpenURL(nth("market://details?id=", i));
    }
    EXPECT_EQ(heard->played().size(), kept);
    EXPECT_EQ(felt.played().size(), kept);
    EXPECT_EQ(engine::App::Get().openedLinks().size(), kept);

    const Json s = Ok("state");
    ASSERT_EQ(s["sounds"].size(), kept);
    // Clip0 to Clip49 were pushed out, so the oldest one left is Clip50.
    EXPECT_EQ(s["sounds"].front()["clip"], nth("Clip", more)) << "the oldest ones went";
    EXPECT_EQ(s["sounds"].back()["clip"], nth("Clip", kept + more - 1));
    EXPECT_EQ(s["haptics"].size(), kept);
    ASSERT_EQ(s["links"].size(), kept);
    EXPECT_EQ(s["links"].front(), nth("market://details?id=", more));
    EXPECT_EQ(s["links"].back(), nth("market://details?id=", kept + more - 1));

    // Only what came after the first `state` may show now.
    play("Last");
    const Json next = Ok("state");
    ASSERT_EQ(next["sounds"].size(), 1u);
    EXPECT_EQ(next["sounds"][0]["clip"], "Last");
    EXPECT_EQ(next["haptics"], Json::array());
    EXPECT_EQ(next["links"], Json::array());
}

// A string value is the rest of the line, with its inner space kept and the spaces at the end
// dropped. `restart` makes a new app, whose frames count from 0 again, on the same stored prefs.
TEST_F(ScriptDriverTest, PrefsOfEachTypeRoundTripAndSurviveARestart) {
    Ok("pref set Name string Road Runner  ");
    Ok("pref set Speed float 2.5");
    Ok("pref set Cash int 7");
    const Json restart = Ok("restart");
    EXPECT_EQ(restart["launch"], 2);
    EXPECT_EQ(restart["frame"], 0) << "a new app";
    EXPECT_EQ(Ok("pref get Name")["value"], "Road Runner");
    const Json speed = Ok("pref get Speed");
    EXPECT_EQ(speed["type"], "float");
    EXPECT_FLOAT_EQ(speed["value"].get<float>(), 2.5f);
    const Json cash = Ok("pref get Cash");
    EXPECT_EQ(cash["type"], "int");
    EXPECT_EQ(cash["value"], 7);
    // A key that was never stored answers with a null value and not with an error.
    EXPECT_EQ(Ok("pref get Missing")["value"], nullptr);
    EXPECT_EQ(Ok("state")["scene"], "Probe") << "opened again on its first scene";
}

// The JSON library by default throws when it has to write invalid UTF-8. Each bad byte becomes
// U+FFFD, the three bytes EF BF BD, so "a" and two bad bytes give seven bytes. The second command
// has a lone C3 in its own name, which must not break the error answer either.
TEST_F(ScriptDriverTest, TextThatIsNotUtf8StillAnswersAJsonLine) {
    engine::Prefs::SetString("Raw", std::string("a\xff\xfe", 3));
    auto answers = Run("pref get Raw\nfly\xc3\n");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["value"], "a\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_FALSE(answers[1]["ok"]);
}

TEST_F(ScriptDriverTest, CallRunsOperationsByNameWithTheirArgument) {
    Ok("call Probe DriverProbe.AddCash 20");
    EXPECT_EQ(Ok("call Probe DriverProbe.Cash")["result"], 20);
    // An inactive object can be the target, as in design-time wiring.
    Ok("call Canvas/ResultPanel/Close Button.SetInteractable false");
    Ok("call Canvas/ResultPanel GameObject.SetActive true");
}

// An argument of several words reaches the operation as one text: the camera shake's two numbers.
TEST_F(ScriptDriverTest, CallPassesSeveralWordsAsOneArgument) {
    const engine::Transform& probe = session_->world().Find("Probe")->transform();
    // A copy, since `probe` refers to the live transform, which moves with the shake.
    const glm::vec3 rest = probe.localPosition();
    Ok("call Probe CameraShake.Shake 0.5 0.3");
    Ok("step 1");
    EXPECT_NE(probe.localPosition(), rest);
    // The shake lasts 0.5 s, so after another second it is over; the position has to be back
    // exactly, not just nearly.
    Ok("wait 1");
    EXPECT_EQ(probe.localPosition(), rest);
}

// Each `log` answers with the lines since the one before. The first takes what the launch wrote,
// so the warning then stands alone.
TEST_F(ScriptDriverTest, NetAndLogCommands) {
    EXPECT_EQ(Ok("net off")["online"], false);
    EXPECT_FALSE(engine::App::Get().online());
    EXPECT_EQ(Ok("net on")["online"], true);
    Ok("log");
    engine::Log::Warning("probe warning");
    const Json log = Ok("log");
    ASSERT_EQ(log["lines"].size(), 1u);
    EXPECT_EQ(log["lines"][0]["level"], "warning");
    EXPECT_EQ(log["lines"][0]["text"], "probe warning");
    EXPECT_EQ(Ok("log")["lines"], Json::array());
}

// `quit` still gets its answer; the step after it does not run, and the status stays 0.
TEST_F(ScriptDriverTest, QuitStopsTheScript) {
    auto answers = Run("step 1\nquit\nstep 1\n");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1]["command"], "quit");
    EXPECT_EQ(lastStatus_, 0);
}

TEST_F(ScriptDriverTest, SameScriptAndSeedGiveTheSameHash) {
    const std::string script =
        "call Probe DriverProbe.Roll\npress\nwait 0.5\nclick AddButton\nrelease\n"
        "call Probe DriverProbe.ShowResultLater\nwait 1\nslide Volume 0.3\nstate\n";
    auto first = Run(script);
    Launch(apptest::ProbeAssets());  // a fresh process on the same seed
    // Prefs survive a restart of the app, so the first run's Cash has to go: with 50 left over the
    // button would bring it to 100, and the hashes would differ.
    engine::Prefs::DeleteAll();
    auto second = Run(script);
    ASSERT_EQ(first.size(), second.size());
    // Equal first draws show that both runs began with the same random state; the hash then covers
    // the rest of the script.
    EXPECT_EQ(first[0]["result"], second[0]["result"]);
    EXPECT_EQ(first.back()["hash"], second.back()["hash"]);
}

// A bad command answers with an error naming its line; the next command still runs and the
// script's exit status is non-zero.
struct BadCommand {
    const char* name;
    const char* line;
    const char* error;  // a part of the error text
};

class BadCommandTest : public ScriptDriverTest, public ::testing::WithParamInterface<BadCommand> {};

TEST_P(BadCommandTest, AnswersAnErrorAndGoesOn) {
    auto answers = Run(std::string("step 1\n") + GetParam().line + "\nstep 1\n");
    ASSERT_EQ(answers.size(), 3u);
    const Json& bad = answers[1];
    EXPECT_FALSE(bad["ok"]);
    const std::string error = bad["error"];
    // With 0 as the position rfind looks at the start alone, so the line number has to come first.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_TRUE(answers[2]["ok"]);
    EXPECT_EQ(answers[2]["frame"], 2);
    EXPECT_EQ(lastStatus_, 1);
}

// The bounds are a day: 86400 s, or 86400 * 60 = 5184000 frames, which makes 5184001 the first
// count refused. 2147483648 is one past the largest 32-bit int and has to get the same answer, not
// wrap to a negative number.
const BadCommand kBadCommands[] = {
    {"UnknownCommand", "jump 3", "unknown command 'jump'"},
    {"StepNotANumber", "step many", "count of frames"},
    {"StepNegative", "step -2", "count of frames"},
    {"StepWithoutCount", "step", "usage: step"},
    {"StepPastTheMostAnInt", "step 2147483648", "count of frames from 0 to 5184000 (a day)"},
    {"StepPastADay", "step 5184001", "count of frames from 0 to 5184000 (a day)"},
    {"WaitNegative", "wait -1", "seconds"},
    {"WaitAbsurdlyLong", "wait 1e300", "seconds from 0 to 86400"},
    {"ClickMissingObject", "click Canvas/Nope", "no active object at 'Canvas/Nope'"},
    {"ClickInactiveObject", "click Close", "no active object at 'Close'"},
    {"ClickNotAWidget", "click Probe", "neither a button nor a slider"},
    {"SlideNotASlider", "slide AddButton 0.5", "not a slider"},
    {"SlideNotANumber", "slide Volume loud", "needs a number"},
    {"NetBadValue", "net maybe", "on or off"},
    {"AdWithoutShownAd", "ad close", "no full-screen ad is shown"},
    {"AdBadAnswer", "ad skip", "close, reward, click or fail"},
    {"ConsentWithoutForm", "consent accept", "no consent form is shown"},
    {"PrefSetBadInt", "pref set Cash int lots", "not an int"},
    {"PrefSetBadType", "pref set Cash double 1", "int, float or string"},
    {"PrefBadVerb", "pref delete Cash", "get or set"},
    {"RemoteWithoutValue", "remote set banner", "usage: remote set"},
    {"CallMissingComponent", "call Probe Button.SetInteractable true", "no Button on 'Probe'"},
    {"CallMissingOperation", "call Probe DriverProbe.Fly", "no operation 'Fly'"},
    {"CallMissingArgument", "call Probe DriverProbe.AddCash", "takes an argument"},
    {"CallExtraArgument", "call Probe DriverProbe.Cash 3", "takes no argument"},
    {"CallBadArgument", "call Probe DriverProbe.AddCash lots", "not an int"},
    {"CallThrows", "call Probe DriverProbe.Boom", "level -1"},
    {"CallShakeWithOneNumber", "call Probe CameraShake.Shake 0.5",
     "takes \"DURATION MAGNITUDE\", not '0.5'"},
    {"CallNotTypeDotOperation", "call Probe Cash", "Type.Operation"},
    {"ReleaseWithoutPress", "release", "nothing is pressed"},
    {"StateWithArgument", "state now", "usage: state"},
    {"ScreenshotWithoutWindow", "screenshot shot.png", "screenshot needs a window"},
    {"ScreenshotWithoutFile", "screenshot", "usage: screenshot FILE"},
};

INSTANTIATE_TEST_SUITE_P(Lines, BadCommandTest, ::testing::ValuesIn(kBadCommands),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The exception becomes an answer and a single log entry. The first `log` takes what came before,
// so the count of 1 is exact.
TEST_F(ScriptDriverTest, AnOperationThatThrowsLeavesAnErrorLineInTheLog) {
    Ok("log");
    Run("call Probe DriverProbe.Boom");
    const Json log = Ok("log");
    ASSERT_EQ(log["lines"].size(), 1u);
    EXPECT_EQ(log["lines"][0]["level"], "error");
}

// Stands in for the window: what the driver shows it and asks of it.
class RecordingView : public app::FrameView {
  public:
    std::vector<uint64_t> shownFrames;
    std::vector<std::string> screenshots;
    // With 2, the first Show returns true (1 < 2) and the second false (2 < 2); the default leaves
    // the view open for the whole test.
    size_t closeAfter = SIZE_MAX;  // frames shown before the viewer closes it
    bool canWrite = true;

    bool Show(engine::World& world) override {
        shownFrames.push_back(world.frameCount());
        return shownFrames.size() < closeAfter;
    }
    // Only a successful shot is listed; false makes the command answer an error.
    bool Screenshot(engine::World&, const std::string& file) override {
        if (canWrite) screenshots.push_back(file);
        return canWrite;
    }
};

class ScriptDriverViewTest : public ScriptDriverTest {
  protected:
    // The base SetUp has to come first, as the new driver needs its session. This driver replaces
    // the earlier one and differs in knowing the view.
    void SetUp() override {
        ScriptDriverTest::SetUp();
        driver_ = std::make_unique<app::ScriptDriver>(*session_, out_, &view_);
    }
    RecordingView view_;
};

TEST_F(ScriptDriverViewTest, TheViewSeesEveryFrameAndTakesTheScreenshots) {
    auto answers = Run("step 2\nwait 0.05\nwait-for Canvas/Cash\nscreenshot \"a shot.png\"\n");
    ASSERT_EQ(answers.size(), 4u);
    // `step 2` shows frames 1 and 2, 0.05 s at 1/60 is three more, and wait-for adds none as
    // Canvas/Cash is there already. The screenshot runs no frame either, so its answer says 5.
    EXPECT_EQ(view_.shownFrames, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(answers[3]["file"], "a shot.png");
    EXPECT_EQ(answers[3]["frame"], 5);
    EXPECT_EQ(view_.screenshots, (std::vector<std::string>{"a shot.png"}));
    EXPECT_EQ(lastStatus_, 0);

    view_.canWrite = false;
    answers = Run("screenshot shot.png\n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["error"], "line 1: cannot write the screenshot 'shot.png'");
    EXPECT_EQ(lastStatus_, 1);
}

// The view closes at the second of four frames, yet the command completes; only the next line is
// dropped. Closing is a normal end of the script, hence status 0.
TEST_F(ScriptDriverViewTest, ClosingTheViewEndsTheScriptAfterItsCommand) {
    view_.closeAfter = 2;
    auto answers = Run("step 4\nstep 1\n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["frame"], 4) << "the command's frames all ran";
    EXPECT_EQ(view_.shownFrames.size(), 2u) << "a closed view is not shown again";
    EXPECT_EQ(lastStatus_, 0);
}

// A # opens a comment only where a word would begin, so a#b stays one word. The word loses its
// quotes, while its tail keeps them as typed.
TEST(SplitWordsTest, QuotesKeepSpacesAndHashStartsAComment) {
    std::vector<std::string_view> tails;
    EXPECT_EQ(app::SplitWords(R"(click "Canvas/Win Panel/Next" # go on)", &tails),
              (std::vector<std::string>{"click", "Canvas/Win Panel/Next"}));
    EXPECT_EQ(tails[1], R"("Canvas/Win Panel/Next")");
    EXPECT_EQ(app::SplitWords("pref set Name string a#b"),
              (std::vector<std::string>{"pref", "set", "Name", "string", "a#b"}));
    EXPECT_TRUE(app::SplitWords("   # only a comment").empty());
}

// Each tail runs from its word to the end of the line, or to a comment, without the spaces
// before it; a tail is a view into the line.
TEST(SplitWordsTest, TailsRunToTheCommentOrTheEnd) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
        std::vector<std::string> tails;
    };
    // In the first row the double space parts two words but stays in the tails, and the spaces at
    // the end go. A quote left open takes in the rest of the line.
    const Case cases[] = {
        {"pref set Name string hello  world   ",
         {"pref", "set", "Name", "string", "hello", "world"},
         {"pref set Name string hello  world", "set Name string hello  world",
          "Name string hello  world", "string hello  world", "hello  world", "world"}},
        {"call A B.C one two   # three # four",
         {"call", "A", "B.C", "one", "two"},
         {"call A B.C one two", "A B.C one two", "B.C one two", "one two", "two"}},
        {"\t x  \"y z\"", {"x", "y z"}, {"x  \"y z\"", "\"y z\""}},
        {"a \"open quote", {"a", "open quote"}, {"a \"open quote", "\"open quote"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> tails;
        EXPECT_EQ(app::SplitWords(c.line, &tails), c.words) << c.line;
        EXPECT_EQ(std::vector<std::string>(tails.begin(), tails.end()), c.tails) << c.line;
        // Both ends have to lie within the line itself; a tail that pointed into a copy would fail
        // here.
        for (std::string_view tail : tails) {
            EXPECT_GE(tail.data(), c.line.data());
            EXPECT_LE(tail.data() + tail.size(), c.line.data() + c.line.size());
        }
    }

    // A line of many words splits whole.
    std::string line;
    // As views, the tails cost a pointer and a length each. Copies would add up to over five
    // billion characters, since the line has some 269000 and each of the 40000 tails runs on to
    // its end.
    for (int i = 0; i < 40000; ++i)
        line += "w" + std::to_string(i) + " ";
    line += "# the end";
    std::vector<std::string_view> tails;
    const std::vector<std::string> words = app::SplitWords(line, &tails);
    ASSERT_EQ(words.size(), 40000u);
    ASSERT_EQ(tails.size(), 40000u);
    EXPECT_EQ(words.back(), "w39999");
    EXPECT_EQ(tails.back(), "w39999");
    // The first tail is the whole line without the comment and the one space before it: ten
    // characters less.
    EXPECT_EQ(tails.front().size(), line.size() - std::string(" # the end").size());
}

}  // namespace
