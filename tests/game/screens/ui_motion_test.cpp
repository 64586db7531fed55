/*
 * Steps a test world through button presses, counting labels, panel entrances and confetti bursts,
 * and reads back the values the motion components leave behind. A test builds widgets under the
 * fixture's canvas, attaches a component, triggers it by a press, a new text or an activation,
 * then samples the state midway and at the end. Much of the checking is about interruption: hiding
 * an object in mid-motion has to put its rest values back. Since activation starts several of
 * these motions, their objects are kept inactive until the components are configured.
 */
#include "game/screens/ui_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget_group.h"
#include "engine/wired_event.h"
#include "screen_fixture.h"

namespace {

using game::Confetti;
using game::CountUpText;
using game::PanelIntro;
using game::PressScale;

class UiMotionTest : public test::ScreenFixture {
  protected:
    // A widget filling the canvas's middle, under `parent` (the canvas when null).
    engine::GameObject* Widget(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* o =
            engine::GameObject::Create(name, &(parent ? parent : Canvas())->transform());
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->setSizeDelta({400.f, 200.f});
        return o;
    }
    engine::UISystem& Ui() { return world_->GetSystem<engine::UISystem>(); }
    static glm::vec3 Scale(engine::GameObject* o) { return o->transform().localScale(); }
};

// ---------------------------------------------------------------------------------------------
// A pressed button shrinks and comes back to its rest scale however the press ends.

TEST_F(UiMotionTest, APressShrinksTheButtonAndEveryWayOfEndingItRestoresTheScale) {
    enum class End { ReleasedOver, ReleasedElsewhere, ButtonHidden, PanelHidden };
    for (End end :
         {End::ReleasedOver, End::ReleasedElsewhere, End::ButtonHidden, End::PanelHidden}) {
        // A failure prints the case as a number, from 0 for ReleasedOver to 3 for PanelHidden.
        SCOPED_TRACE(static_cast<int>(end));
        engine::GameObject* panel = Widget("Panel");
        engine::GameObject* button = Widget("Button", panel);
        // A rest scale other than 1 catches a component that restores a fixed scale of 1 instead
        // of the one the button had.
        button->transform().setLocalScale({1.5f, 1.5f, 1.f});
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>();
        auto* press = button->AddComponent<PressScale>();
        Step();

        ASSERT_TRUE(Ui().Press(*button));
        StepSeconds(0.2);
        // The pressed factor multiplies the rest scale: with a factor of 0.9, for example, the
        // button would stand at 1.35, not 0.9.
        EXPECT_FLOAT_EQ(Scale(button).x, 1.5f * press->pressedScale);
        switch (end) {
            case End::ReleasedOver:
                Ui().Release(*button);
                break;
            case End::ReleasedElsewhere:
                Ui().Dispatch({engine::PointerEvent::Phase::Release, {5.f, 5.f}, 0});
                break;
            case End::ButtonHidden:
                button->SetActive(false);
                break;
            case End::PanelHidden:
                panel->SetActive(false);
                break;
        }
        StepSeconds(0.1);  // mid-spring for a release
        // Hiding has to restore the scale without the spring, so the exact value is expected
        // already. After a release the button may still be moving here, and its scale is left
        // unchecked until the later wait.
        if (end == End::ButtonHidden || end == End::PanelHidden) {
            EXPECT_EQ(Scale(button), glm::vec3(1.5f, 1.5f, 1.f));
            // Both objects are activated whichever was hidden, so the button is visible again in
            // either case.
            button->SetActive(true);
            panel->SetActive(true);
            // The finger lifts after the panel has come back.
            Ui().Dispatch({engine::PointerEvent::Phase::Release, {5.f, 5.f}, 0});
        }
        StepSeconds(0.5);
        // Exact equality, not a tolerance: the spring has to finish on the rest scale itself. For
        // the hidden cases this also shows that the late release did not disturb it.
        EXPECT_EQ(Scale(button), glm::vec3(1.5f, 1.5f, 1.f));
        engine::GameObject::Destroy(panel);
        Step();
    }
}

TEST_F(UiMotionTest, AButtonThatCannotBePressedDoesNotShrink) {
    engine::GameObject* button = Widget("Button");
    button->AddComponent<engine::Image>();
    button->AddComponent<engine::Button>()->setInteractable(false);
    button->AddComponent<PressScale>();
    Step();
    // The return value is left unchecked because the test is about the scale, which has to stay at
    // 1 whatever the press reports.
    Ui().Press(*button);
    StepSeconds(0.2);
    EXPECT_EQ(Scale(button), glm::vec3(1.f));
    Ui().Release(*button);
}

// ---------------------------------------------------------------------------------------------
// The drawn figure counts to the label's number and ends on it; the label itself never passes
// through the figures in between.

struct Counter {
    engine::GameObject* object;
    engine::Text* text;
    CountUpText* count;
};

class CountUpTextTest : public UiMotionTest {
  protected:
    // Builds the label while it is inactive, so that the starting text and the fromZeroOnEnable
    // flag are both in place when the final activation enables the counter. Setting the flag after
    // that would come too late for the first show.
    Counter Make(const std::string& start, bool fromZero = false) {
        engine::GameObject* o = Widget("Cash");
        o->SetActive(false);
        auto* text = o->AddComponent<engine::Text>();
        text->setText(start);
        auto* count = o->AddComponent<CountUpText>();
        count->fromZeroOnEnable = fromZero;
        o->SetActive(true);
        return {o, text, count};
    }
};

TEST_F(CountUpTextTest, ANewNumberIsCountedUpToAndEndedOnExactly) {
    Counter c = Make("50");
    Step();
    EXPECT_EQ(c.text->shownText(), "50");
    c.text->setText("1237");
    std::vector<long> drawn;
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        // text() holds the target from the moment it is set, while shownText() is the figure being
        // animated. Code that reads the label in mid-count therefore gets 1237 and not a passing
        // value.
        EXPECT_EQ(c.text->text(), "1237");
        drawn.push_back(std::stol(c.text->shownText()));
    }
    // Strict bounds on the eleventh frame show a count really under way: it has left 50 and has
    // not jumped to 1237.
    EXPECT_GT(drawn[10], 50);
    EXPECT_LT(drawn[10], 1237);
    // Equal neighbours are allowed, since the figure may rest on a value for several frames, but
    // it may never step back.
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    EXPECT_EQ(c.text->shownText(), "1237");
    EXPECT_FALSE(c.count->counting());
}

TEST_F(CountUpTextTest, ASecondNumberMidCountCarriesOnFromTheDrawnFigureAndEndsOnTheSecond) {
    Counter c = Make("0");
    Step();
    c.text->setText("100");
    StepSeconds(0.2);
    // The figure reached on the way to 100 is the start of the second count, and the checks below
    // need it to lie above 40.
    const long midway = std::stol(c.text->shownText());
    c.text->setText("40");  // a purchase while the reward is counted
    StepSeconds(0.15);
    EXPECT_LT(std::stol(c.text->shownText()), midway);
    // A count restarted from 0 would approach 40 from below and fail here; carrying on from the
    // drawn figure comes down to it from above.
    EXPECT_GT(std::stol(c.text->shownText()), 40);
    StepSeconds(1.0);
    EXPECT_EQ(c.text->shownText(), "40");
}

TEST_F(CountUpTextTest, TheFirstFrameShowsTheNumberAtOnceUnlessCountedFromZero) {
    Counter plain = Make("50");
    Counter reward = Make("50", true);
    // The text changes after activation but before the first frame, so 50 is never a figure to
    // count from and 350 has to appear directly.
    plain.text->setText("350");  // the scene's start writes the stored cash
    Step();
    EXPECT_EQ(plain.text->shownText(), "350");
    EXPECT_FALSE(plain.count->counting());
    // With the flag set, the same first frame shows a figure still on its way from 0 to 50.
    EXPECT_LT(std::stol(reward.text->shownText()), 50);
    StepSeconds(1.0);
    EXPECT_EQ(reward.text->shownText(), "50");
}

TEST_F(CountUpTextTest, HidingTheLabelMidCountLeavesNoFigureBehindAndAShowCountsAgain) {
    Counter c = Make("80", true);
    Step(5);
    ASSERT_TRUE(c.count->counting());
    c.object->SetActive(false);
    // No frame is stepped after hiding, so the full number has to be back by the time SetActive
    // returns.
    EXPECT_EQ(c.text->shownText(), "80");
    EXPECT_FALSE(c.count->counting());
    c.object->SetActive(true);
    Step();
    // Counting from zero applies to a repeated activation too, not just to the first.
    EXPECT_LT(std::stol(c.text->shownText()), 80);
    StepSeconds(1.0);
    EXPECT_EQ(c.text->shownText(), "80");
}

TEST_F(CountUpTextTest, ALabelThatIsNotANumberIsDrawnAsItIs) {
    Counter c = Make("10");
    Step();
    c.text->setText("Sold out");
    Step();
    EXPECT_EQ(c.text->shownText(), "Sold out");
    c.text->setText("20");
    // The previous text gives no figure to count from, so the test fixes only the final 20 and not
    // what is drawn on the way.
    StepSeconds(1.0);
    EXPECT_EQ(c.text->shownText(), "20");
}

// ---------------------------------------------------------------------------------------------
// Panels slide and fade in, and are at rest again whenever they close.

TEST_F(UiMotionTest, APanelSlidesAndFadesInAndClosingItMidwayLeavesItAtRest) {
    engine::GameObject* panel = Widget("Panel");
    panel->SetActive(false);
    auto* group = panel->AddComponent<engine::WidgetGroup>();
    engine::GameObject* window = Widget("Window", panel);
    auto* rect = window->GetComponent<engine::RectTransform>();
    // A rest position away from the origin shows that slideFrom is an offset: 20 + (-400) gives
    // the starting y of -380, and x stays 10.
    rect->setAnchoredPosition({10.f, 20.f});
    auto* intro = panel->AddComponent<PanelIntro>();
    intro->window = rect;
    intro->slideFrom = {0.f, -400.f};

    // The first show is closed midway and the second runs to its end. The second also has to start
    // from -380, which fails if the interrupted slide left the window somewhere other than its
    // rest position.
    for (int show = 0; show < 2; ++show) {
        panel->SetActive(true);
        // Checked before any frame runs: the panel must already be displaced and transparent on
        // activation, or it could flash at its rest position.
        EXPECT_EQ(rect->anchoredPosition(), glm::vec2(10.f, -380.f));
        EXPECT_EQ(group->alpha(), 0.f);
        StepSeconds(0.1);
        EXPECT_TRUE(intro->animating());
        EXPECT_GT(group->alpha(), 0.f);
        EXPECT_GT(rect->anchoredPosition().y, -380.f);
        if (show == 0) {
            panel->SetActive(false);  // closed midway
        } else {
            StepSeconds(0.5);
        }
        EXPECT_FALSE(intro->animating());
        EXPECT_EQ(rect->anchoredPosition(), glm::vec2(10.f, 20.f));
        EXPECT_EQ(group->alpha(), 1.f);
    }
}

// ---------------------------------------------------------------------------------------------
// The celebration: the same burst each time, gone after its time, never in a finger's way and
// never drawing from the game's random numbers.

class ConfettiTest : public UiMotionTest {
  protected:
    // The base set-up runs first because Widget needs the canvas. The panel is then hidden before
    // the confetti is added and configured, so that each test starts the burst by activating the
    // panel.
    void SetUp() override {
        UiMotionTest::SetUp();
        panel_ = Widget("WinPanel");
        panel_->SetActive(false);
        button_ = Widget("Next", panel_);
        button_->AddComponent<engine::Image>();
        button_->AddComponent<engine::Button>()->onClick.AddListener(
            std::function<void()>([this] { ++clicks_; }));
        engine::GameObject* burst = Widget("Confetti", panel_);
        burst->GetComponent<engine::RectTransform>()->setAnchorMin({0.f, 0.f});
        burst->GetComponent<engine::RectTransform>()->setAnchorMax({1.f, 1.f});
        confetti_ = burst->AddComponent<Confetti>();
        confetti_->count = 12;
        confetti_->origin = {0.f, 0.f};  // right over the button
        confetti_->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    }
    // Collects the pieces in child order and skips inactive ones, so comparing two results checks
    // the number and order of the pieces as well as their places.
    std::vector<glm::vec2> Positions() {
        std::vector<glm::vec2> out;
        for (const auto& child : confetti_->gameObject().children()) {
            if (child->activeSelf())
                out.push_back(child->GetComponent<engine::RectTransform>()->anchoredPosition());
        }
        return out;
    }

    engine::GameObject* panel_ = nullptr;
    engine::GameObject* button_ = nullptr;
    Confetti* confetti_ = nullptr;
    int clicks_ = 0;
};

TEST_F(ConfettiTest, EachShowThrowsTheSameBurstWhichEndsInItsTime) {
    // Draws a value and reseeds the default generator with it, which puts the generator in a known
    // state. If the confetti took even one number from it, the next draw would no longer match a
    // fresh generator with the same seed, as compared at the end.
    const uint64_t before = engine::Random::Default().NextUInt64();
    engine::Random::Default().Seed(before);
    std::vector<std::vector<glm::vec2>> bursts;
    for (int show = 0; show < 2; ++show) {
        panel_->SetActive(true);
        EXPECT_EQ(confetti_->piecesShown(), 12);
        StepSeconds(0.5);
        bursts.push_back(Positions());
        if (show == 0) {
            panel_->SetActive(false);  // the panel closes mid-burst
            EXPECT_EQ(confetti_->piecesShown(), 0);
        }
    }
    EXPECT_EQ(bursts[0], bursts[1]);
    // The second burst has already run for half a second, so this wait takes it past its full
    // duration.
    StepSeconds(confetti_->seconds);
    EXPECT_EQ(confetti_->piecesShown(), 0);
    EXPECT_EQ(engine::Random::Default().NextUInt64(), engine::Random(before).NextUInt64());
}

TEST_F(ConfettiTest, APieceOverAButtonDoesNotTakeTheTap) {
    panel_->SetActive(true);
    Step();
    // Without a visible piece the click below would prove nothing about pieces letting taps
    // through.
    ASSERT_GT(confetti_->piecesShown(), 0);
    EXPECT_TRUE(Ui().Click(*button_));
    EXPECT_EQ(clicks_, 1);
}

}  // namespace
