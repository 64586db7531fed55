/*
 * Checks how the UI system picks the widget under a pointer, and what becomes of a press until its
 * release. Most tests lay out overlapping widgets, tap at chosen points and compare the recorded
 * names, so a tap that should do nothing shows up as a missing entry. Others use the headless
 * calls, which touch a widget by path or object and report failure through their result and the
 * log, or the queue, which holds events until the world ticks. Later taps in a test often depend
 * on flags set by earlier steps.
 */
#include <stdexcept>

#include "engine/ui/text.h"
#include "engine/ui/widget_group.h"
#include "ui_fixture.h"

using engine::Button;
using engine::GameObject;
using engine::Log;
using engine::PointerEvent;
using engine::WidgetGroup;

namespace {

using UISystemTest = uitest::UiTest;

TEST_F(UISystemTest, TopMostWidgetTakesThePress) {
    GameObject* canvas = MakeCanvas("Canvas");
    Button* parent = MakeButton("Parent", canvas, {100, 100}, {600, 600});
    // Its corner is relative to the parent, so on the canvas it covers 300 to 400 on both axes.
    MakeButton("Child", &parent->gameObject(), {200, 200}, {100, 100});
    MakeButton("Early", canvas, {800, 100}, {200, 200});
    // Overlaps the earlier button from (850, 150) to (1000, 300); the point (820, 120) lies
    // outside that overlap.
    MakeButton("Late", canvas, {850, 150}, {200, 200});

    Tap({350, 350});  // the child (placed in its parent's rectangle) lies over its parent
    Tap({150, 150});  // the parent outside its child
    Tap({900, 200});  // the later sibling lies over the earlier one
    Tap({820, 120});  // only the earlier one is there
    Tap({50, 50});    // nothing
    EXPECT_EQ(clicks, (Names{"Child", "Parent", "Late", "Early"}));
}

// A higher sort order wins, and equal orders fall back to the order of the roots. Both buttons
// cover the tapped point, so each tap yields exactly one of the two names.
TEST_F(UISystemTest, CanvasSortOrderThenHierarchyDecideBetweenCanvases) {
    GameObject* first = MakeCanvas("First", 5);
    GameObject* second = MakeCanvas("Second", 0);
    MakeButton("OnFirst", first, {0, 0}, {500, 500});
    MakeButton("OnSecond", second, {0, 0}, {500, 500});

    Tap({10, 10});
    first->GetComponent<engine::Canvas>()->setSortOrder(-1);
    Tap({10, 10});
    first->GetComponent<engine::Canvas>()->setSortOrder(0);  // a tie: the later root is on top
    Tap({10, 10});
    // The sort orders are still tied at 0. Moving the first canvas behind the second in the root
    // order makes it the later root, so it now gets the tap.
    first->transform().SetSiblingIndex(1);
    Tap({10, 10});
    EXPECT_EQ(clicks, (Names{"OnFirst", "OnSecond", "OnSecond", "OnFirst"}));
}

// Tells apart a hit that is blocked, which acts on nothing, from one that passes through to the
// button below.
TEST_F(UISystemTest, BlockingFlagsDecideWhetherHitsFallThrough) {
    GameObject* canvas = MakeCanvas("Canvas");
    MakeButton("Below", canvas, {0, 0}, {1080, 1920});
    GameObject* overlay = MakePanel("Overlay", canvas, {0, 0}, {1080, 1920});
    MakeButton("OnOverlay", overlay, {0, 0}, {100, 100});

    Tap({500, 500});  // the overlay's image blocks, and it has no handler
    EXPECT_TRUE(clicks.empty());

    auto* group = overlay->AddComponent<WidgetGroup>();
    group->setBlocksRaycasts(false);  // the overlay and all inside it let hits through
    Tap({500, 500});
    Tap({50, 50});
    EXPECT_EQ(clicks, (Names{"Below", "Below"}));

    group->setEnabled(false);  // a disabled group has no effect
    Tap({500, 500});
    Tap({50, 50});
    // Two taps add one name: at (500, 500) the overlay's image blocks again without a handler,
    // while (50, 50) reaches the button on it.
    EXPECT_EQ(clicks, (Names{"Below", "Below", "OnOverlay"}));

    clicks.clear();
    group->setEnabled(true);
    // Unlike the group's flag, this concerns the overlay's own image alone; the button inside it
    // still takes hits, as the tap at (50, 50) shows.
    overlay->GetComponent<engine::Image>()->setRaycastTarget(false);
    group->setBlocksRaycasts(true);
    Tap({500, 500});  // not a raycast target: passes to what lies below
    Tap({50, 50});
    EXPECT_EQ(clicks, (Names{"Below", "OnOverlay"}));
}

// A button acts when its own flag and the groups above it all allow it. The test forbids
// interaction at one level at a time and restores it before moving on, so each silent tap has a
// single cause.
TEST_F(UISystemTest, NonInteractableWidgetsSwallowHitsWithoutActing) {
    GameObject* canvas = MakeCanvas("Canvas");
    MakeButton("Below", canvas, {0, 0}, {1080, 1920});
    GameObject* outer = MakeBox("Outer", canvas, {0, 0}, {1080, 1920});
    GameObject* inner = MakeBox("Inner", outer, {0, 0}, {1080, 1920});
    Button* button = MakeButton("Button", inner, {100, 100}, {200, 200});
    auto* outerGroup = outer->AddComponent<WidgetGroup>();
    auto* innerGroup = inner->AddComponent<WidgetGroup>();

    outerGroup->setInteractable(false);
    EXPECT_FALSE(button->IsInteractable()) << "one group above forbids it";
    Tap({150, 150});
    EXPECT_TRUE(clicks.empty()) << "the hit is taken, not passed to the widget below";

    outerGroup->setInteractable(true);
    innerGroup->setInteractable(false);
    Tap({150, 150});
    innerGroup->setInteractable(true);
    button->setInteractable(false);
    Tap({150, 150});
    EXPECT_TRUE(clicks.empty());

    button->setInteractable(true);
    Tap({150, 150});
    Tap({500, 500});
    // The tap at (500, 500) gets through to the lower button because the two boxes around the
    // upper one carry no image to take it.
    EXPECT_EQ(clicks, (Names{"Button", "Below"}));
}

// A click belongs to the button that was pressed, and the release must land on it. What the
// pointer crosses in between does not matter.
TEST_F(UISystemTest, ClickNeedsReleaseOverThePressedButton) {
    GameObject* canvas = MakeCanvas("Canvas");
    MakeButton("A", canvas, {0, 0}, {200, 200});
    MakeButton("B", canvas, {400, 0}, {200, 200});

    Press({100, 100});
    Release({500, 100});  // released over another button
    Press({100, 100});
    Release({800, 800});  // released over nothing
    Press({800, 800});
    Release({100, 100});  // pressed on nothing
    EXPECT_TRUE(clicks.empty());

    Press({100, 100});
    Move({500, 100});
    Move({150, 150});
    Release({150, 150});  // slid away and back
    // Passing over the second button on the way neither clicked it nor cancelled the first one's
    // press.
    EXPECT_EQ(clicks, (Names{"A"}));
    EXPECT_FALSE(ui().pressed());
}

TEST_F(UISystemTest, HitsOnALabelReachTheButtonAroundIt) {
    GameObject* canvas = MakeCanvas("Canvas");
    Button* button = MakeButton("Button", canvas, {0, 0}, {400, 200});
    GameObject* label = MakeBox("Label", &button->gameObject(), {0, 0}, {400, 200});
    auto* text = label->AddComponent<engine::Text>();
    text->setText("Go");
    EXPECT_EQ(ui().Raycast(Screen({100, 100})), button->gameObject().GetComponent<engine::Image>())
        << "labels are not raycast targets by default";
    text->setRaycastTarget(true);
    // The raycast returns the label itself now, yet the tap below still clicks the button: the
    // handler is looked for on the hit widget and then on its ancestors.
    EXPECT_EQ(ui().Raycast(Screen({100, 100})), text);
    Tap({100, 100});
    EXPECT_EQ(clicks, (Names{"Button"}));
}

// Each step switches off one thing and restores it before the next, so a tap tests the object, the
// image and the button separately.
TEST_F(UISystemTest, InactiveAndDisabledWidgetsAreIgnored) {
    GameObject* canvas = MakeCanvas("Canvas");
    MakeButton("Below", canvas, {0, 0}, {400, 400});
    Button* cover = MakeButton("Cover", canvas, {0, 0}, {400, 400});

    cover->gameObject().SetActive(false);
    Tap({100, 100});
    cover->gameObject().SetActive(true);
    cover->gameObject().GetComponent<engine::Image>()->setEnabled(false);
    Tap({100, 100});
    cover->gameObject().GetComponent<engine::Image>()->setEnabled(true);
    cover->setEnabled(false);  // the image still blocks, but nothing there handles the press
    Tap({100, 100});
    cover->setEnabled(true);
    Tap({100, 100});
    // Four taps give three names, since the third one is stopped by the image while its button is
    // disabled.
    EXPECT_EQ(clicks, (Names{"Below", "Below", "Cover"}));

    clicks.clear();
    canvas->SetActive(false);
    Tap({100, 100});
    EXPECT_EQ(ui().Raycast(Screen({100, 100})), nullptr);
    // The button itself is still switched on; it counts as inactive because its canvas is off.
    EXPECT_FALSE(ui().Click(cover->gameObject()));
    EXPECT_TRUE(Log::Contains("Click on 'Canvas/Cover': the widget is not active"));
    EXPECT_TRUE(clicks.empty());
}

// Headless calls do not invoke the button directly. They touch the screen where the widget is, so
// whatever covers it gets in the way just as it would for a finger.
TEST_F(UISystemTest, HeadlessClicksGoThroughHitTesting) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* panel = MakeBox("Panel", canvas, {0, 0}, {1080, 1920});
    Button* next = MakeButton("Next", panel, {300, 300}, {200, 100});
    GameObject* label = MakeBox("Label", &next->gameObject(), {0, 0}, {200, 100});
    label->AddComponent<engine::Text>()->setText("Next");

    EXPECT_TRUE(ui().Click("Canvas/Panel/Next"));
    EXPECT_TRUE(ui().Click(*label)) << "a label inside the button reaches the button";
    EXPECT_EQ(clicks, (Names{"Next", "Next"}));

    EXPECT_FALSE(ui().Click("Canvas/Panel/Missing"));
    EXPECT_TRUE(Log::Contains("No active widget at 'Canvas/Panel/Missing'"));
    // The panel has neither an image nor a handler, and the button inside it does not make the
    // panel clickable.
    EXPECT_FALSE(ui().Click(*panel));
    EXPECT_TRUE(Log::Contains("Click on 'Canvas/Panel': nothing there takes pointer events"));

    // As a later sibling of the panel it lies over everything in it, and its image takes the touch
    // without handling it.
    MakePanel("Curtain", canvas, {0, 0}, {1080, 1920});
    EXPECT_FALSE(ui().Click(next->gameObject()));
    EXPECT_TRUE(Log::Contains("Click on 'Canvas/Panel/Next' reached nothing instead"));
    EXPECT_EQ(clicks.size(), 2u);

    // Press and release apart, as the driver does for holds.
    canvas->transform().Find("Curtain")->gameObject().SetActive(false);
    EXPECT_TRUE(ui().Press(next->gameObject()));
    EXPECT_TRUE(ui().pressed());
    EXPECT_TRUE(ui().Release(next->gameObject()));
    EXPECT_EQ(clicks.size(), 3u);
    EXPECT_FALSE(ui().Release(next->gameObject())) << "nothing was pressed";
    EXPECT_TRUE(Log::Contains("Release on 'Canvas/Panel/Next': nothing is pressed"));

    // A widget hidden during the press: the release still frees the pointer.
    EXPECT_TRUE(ui().Press(next->gameObject()));
    // Hiding the panel hides the button too, so the release has no click to deliver and returns
    // false, but the pointer must not stay pressed.
    panel->SetActive(false);
    EXPECT_FALSE(ui().Release(next->gameObject()));
    EXPECT_FALSE(ui().pressed());
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(UISystemTest, HeadlessTouchesReachOnlyWhatIsOnTheScreen) {
    GameObject* canvas = MakeCanvas("Canvas");
    // It spans y -650 to -550, wholly below the bottom edge at 0.
    Button* away = MakeButton("Away", canvas, {300, -650}, {200, 100});
    // It spans x -100 to 100, so its centre lies right on the left edge and its right half is
    // visible.
    Button* half = MakeButton("Half", canvas, {-100, 300}, {200, 100});

    EXPECT_FALSE(ui().Click(away->gameObject()));
    EXPECT_TRUE(Log::Contains("Click on 'Canvas/Away': the widget is off the screen"));
    EXPECT_FALSE(ui().Press(away->gameObject()));
    // A press that was refused must not leave the pointer held, or the next release would belong
    // to nothing.
    EXPECT_FALSE(ui().pressed());
    EXPECT_TRUE(ui().Click(half->gameObject())) << "its visible half can be touched";
    EXPECT_EQ(clicks, (Names{"Half"}));
}

TEST_F(UISystemTest, QueuedEventsArriveInTheInputPhase) {
    GameObject* canvas = MakeCanvas("Canvas");
    MakeButton("A", canvas, {0, 0}, {200, 200});
    ui().Queue({PointerEvent::Phase::Press, Screen({100, 100}), 0});
    ui().Queue({PointerEvent::Phase::Release, Screen({100, 100}), 0});
    // Queuing alone delivers nothing; the tick below hands over the press and the release in the
    // same frame.
    EXPECT_TRUE(clicks.empty());
    world.Tick(1.0 / 60);
    EXPECT_EQ(clicks, (Names{"A"}));
    world.Tick(1.0 / 60);
    EXPECT_EQ(clicks.size(), 1u) << "each event is delivered once";
}

TEST_F(UISystemTest, FingersAreTrackedApart) {
    GameObject* canvas = MakeCanvas("Canvas");
    MakeButton("A", canvas, {0, 0}, {200, 200});
    MakeButton("B", canvas, {400, 0}, {200, 200});
    Press({100, 100}, 0);
    Press({500, 100}, 1);
    Release({500, 100}, 1);
    Release({100, 100}, 0);
    // Each id keeps its own pressed widget. The second finger lifts first, so its button comes
    // first, and its release does not end the press of the first finger.
    EXPECT_EQ(clicks, (Names{"B", "A"}));
}

TEST_F(UISystemTest, PressedWidgetDestroyedBeforeTheRelease) {
    GameObject* canvas = MakeCanvas("Canvas");
    Button* a = MakeButton("A", canvas, {0, 0}, {200, 200});
    Press({100, 100});
    GameObject::Destroy(&a->gameObject());
    world.Tick(1.0 / 60);
    // It fills the same rectangle as the destroyed button. The release lands on it, but the press
    // did not begin there, so it must not be clicked.
    MakeButton("Replacement", canvas, {0, 0}, {200, 200});
    Release({100, 100});
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(ui().pressed());
}

// The throwing listener sits between the one added by `MakeButton` and the last one. Both
// neighbours must run, and the exception must not escape from the tap.
TEST_F(UISystemTest, ExceptionInAClickListenerIsLoggedAndOthersRun) {
    GameObject* canvas = MakeCanvas("Canvas");
    Button* a = MakeButton("A", canvas, {0, 0}, {200, 200});
    a->onClick.AddListener([]() -> void { throw std::runtime_error("boom"); });
    a->onClick.AddListener([this] { clicks.push_back("after"); });
    Tap({100, 100});
    EXPECT_EQ(clicks, (Names{"A", "after"}));
    EXPECT_TRUE(Log::Contains("boom"));
}

// The list holds active objects, each parent before its children and siblings in order. Being
// invisible through alpha 0 does not remove a widget from it, whereas an inactive panel drops out
// together with its label.
TEST_F(UISystemTest, ActiveWidgetsDescribeWhatIsShown) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* main = MakeBox("Main", canvas, {0, 0}, {1080, 1920});
    auto* group = main->AddComponent<WidgetGroup>();
    group->setAlpha(0.f);
    group->setInteractable(false);
    GameObject* cash = MakeBox("Cash", main, {0, 0}, {100, 50});
    cash->AddComponent<engine::Text>()->setText("150");
    MakeButton("Play", main, {0, 100}, {100, 50});
    GameObject* win = MakeBox("WinPanel", canvas, {0, 0}, {1080, 1920});
    MakeBox("Label", win, {0, 0}, {10, 10})->AddComponent<engine::Text>()->setText("hidden");
    win->SetActive(false);
    auto* bar = MakePanel("Bar", canvas, {0, 0}, {10, 10})->GetComponent<engine::Image>();
    bar->setFillMethod(engine::Image::FillMethod::Horizontal);
    bar->setFillAmount(0.25f);

    const auto states = ui().ActiveWidgets();
    std::vector<std::string> paths;
    for (const auto& s : states)
        paths.push_back(s.path);
    EXPECT_EQ(paths, (Names{"Canvas", "Canvas/Main", "Canvas/Main/Cash", "Canvas/Main/Play",
                            "Canvas/Bar"}));
    EXPECT_EQ(states[1].alpha, 0.f);
    EXPECT_EQ(states[2].text, "150");
    // The button's own flag was not touched; the group on "Main" makes it non-interactable.
    EXPECT_EQ(states[3].interactable, false);
    // Without a text component the field is empty, which is distinct from an empty string.
    EXPECT_FALSE(states[3].text.has_value());
    EXPECT_EQ(states[4].fill, 0.25f);
}

}  // namespace
