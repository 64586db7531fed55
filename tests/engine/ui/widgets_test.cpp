/*
 * Exercises sliders, hold areas, button tinting and image fills one widget at a time. The slider
 * and hold tests send pointer events at canvas points and compare the recorded notifications, so a
 * missing or repeated notification fails just as a wrong value does. The image test needs no world
 * objects and checks computed rectangles and angles directly.
 */
#include <cmath>
#include <limits>

#include "engine/arg.h"
#include "engine/ui/hold_area.h"
#include "engine/ui/slider.h"
#include "engine/ui/widget_group.h"
#include "ui_fixture.h"

using engine::Arg;
using engine::GameObject;
using engine::HoldArea;
using engine::Image;
using engine::Rect;
using engine::Slider;

namespace {

class WidgetsTest : public uitest::UiTest {
  protected:
    // A slider over canvas x 40..1040, y 100..200, whose changes are noted in `values`.
    Slider* MakeSlider(GameObject* canvas, float min, float max) {
        GameObject* o = MakePanel("Slider", canvas, {40, 100}, {1000, 100});
        auto* s = o->AddComponent<Slider>();
        s->setMinValue(min);
        s->setMaxValue(max);
        // Set silently and before the listener is added, so building the slider leaves `values`
        // empty for the test.
        s->SetValueWithoutNotify(min);
        s->onValueChanged.AddListener(
            [this](const Arg& v) { values.push_back(std::get<float>(v)); });
        return s;
    }
    // Reports into the shared `clicks` list as "down" and "up", so tests can check that the two
    // come in pairs and in order.
    HoldArea* MakeHoldArea(GameObject* parent) {
        GameObject* o = MakePanel("Hold", parent, {0, 0}, {500, 500});
        auto* h = o->AddComponent<HoldArea>();
        h->onPointerDown.AddListener([this] { clicks.push_back("down"); });
        h->onPointerUp.AddListener([this] { clicks.push_back("up"); });
        return h;
    }
    std::vector<float> values;
};

TEST_F(WidgetsTest, DraggingASliderSetsItsValueFromThePointer) {
    GameObject* canvas = MakeCanvas("Canvas");
    Slider* slider = MakeSlider(canvas, 0.f, 10.f);
    Press({290, 150});  // a quarter along
    Move({790, 150});   // three quarters
    Move({790, 900});   // off the slider sideways: only the position along it counts
    Move({2000, 150});  // beyond the end
    Move({-50, 150});   // beyond the start
    Release({-50, 150});
    // Five positions give four values. On a range of 0 to 10, (290 - 40) / 1000 * 10 is 2.5 and
    // 790 gives 7.5; the move to (790, 900) keeps 7.5 and so is not reported. The last two are
    // clamped to 10 and 0.
    EXPECT_EQ(values, (std::vector<float>{2.5f, 7.5f, 10.f, 0.f}));
    EXPECT_EQ(slider->value(), 0.f);

    values.clear();
    Move({540, 150});  // not pressed: no drag
    Press({600, 800});
    Move({540, 150});  // a press that began elsewhere does not drag the slider
    Release({540, 150});
    slider->setWholeNumbers(true);
    // (310 - 40) / 1000 * 10 is 2.7 before rounding.
    Press({310, 150});  // 2.7 rounds to 3
    Release({310, 150});
    slider->setInteractable(false);
    Press({900, 150});
    Release({900, 150});
    // The drags without a press on the slider and the press while it was not interactable left no
    // entry.
    EXPECT_EQ(values, (std::vector<float>{3.f}));
}

// The point lies a quarter of the way from the left or bottom edge: (290 - 40) / 1000 or (350 -
// 100) / 1000. The reversed directions read it as 1 - 0.25. Expected values alternate from case to
// case, so a tap that changed nothing would be noticed.
TEST_F(WidgetsTest, SliderDirectionsMapThePointer) {
    struct Case {
        Slider::Direction direction;
        glm::vec2 size;
        glm::vec2 point;
        float expected;
    };
    // The slider's corner is at (40, 100).
    const Case cases[] = {
        {Slider::Direction::LeftToRight, {1000, 100}, {290, 150}, 0.25f},
        {Slider::Direction::RightToLeft, {1000, 100}, {290, 150}, 0.75f},
        {Slider::Direction::BottomToTop, {100, 1000}, {90, 350}, 0.25f},
        {Slider::Direction::TopToBottom, {100, 1000}, {90, 350}, 0.75f},
    };
    GameObject* canvas = MakeCanvas("Canvas");
    Slider* slider = MakeSlider(canvas, 0.f, 1.f);
    for (const Case& c : cases) {
        // With its pivot at the lower left, the slider changes size without moving its corner from
        // (40, 100).
        slider->gameObject().GetComponent<engine::RectTransform>()->setSizeDelta(c.size);
        slider->setDirection(c.direction);
        Tap(c.point);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << static_cast<int>(c.direction);
    }
}

TEST_F(WidgetsTest, SliderKeepsItsValueInRangeAndNotifiesOnlyChanges) {
    GameObject* canvas = MakeCanvas("Canvas");
    Slider* slider = MakeSlider(canvas, 0.f, 1.f);
    // Given no size of its own, so its rectangle comes entirely from the anchors that the slider
    // sets.
    GameObject* fill = MakeBox("Fill", &slider->gameObject(), {0, 0}, {0, 0});
    GameObject* handle = MakeBox("Handle", &slider->gameObject(), {0, 0}, {20, 20});
    slider->setFillRect(fill->GetComponent<engine::RectTransform>());
    slider->setHandleRect(handle->GetComponent<engine::RectTransform>());

    slider->setValue(0.4f);
    slider->setValue(0.4f);  // unchanged: no event
    slider->setValue(7.f);   // clamped to the maximum
    slider->setValue(-3.f);  // and to the minimum
    slider->SetValueWithoutNotify(0.5f);
    slider->setMaxValue(0.2f);  // the value follows the narrowed range, and says so
    // The 0.5 is absent because it was set silently, yet narrowing the range from there to 0.2 is
    // reported.
    EXPECT_EQ(values, (std::vector<float>{0.4f, 1.f, 0.f, 0.2f}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1.f);

    // Widening the range leaves the value alone; with a maximum of 1 again, the value 0.25 below
    // is also the normalized position.
    slider->setMaxValue(1.f);
    slider->setValue(0.25f);
    const auto* frt = fill->GetComponent<engine::RectTransform>();
    const auto* hrt = handle->GetComponent<engine::RectTransform>();
    EXPECT_EQ(frt->anchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(frt->anchorMax(), glm::vec2(0.25f, 1));
    // The fill stretches from 0 to the value, while the handle has both x anchors on the value and
    // so moves without stretching.
    EXPECT_EQ(hrt->anchorMin(), glm::vec2(0.25f, 0));
    EXPECT_EQ(hrt->anchorMax(), glm::vec2(0.25f, 1));
    // The fill covers the first quarter of the slider on screen.
    EXPECT_FLOAT_EQ(frt->CanvasRect().max.x, 290.f);
}

// A hold is tied to where the press began. Leaving the area neither ends it nor prevents the final
// "up", and entering with a pointer pressed elsewhere does not start one.
TEST_F(WidgetsTest, HoldAreaReportsDownAndUp) {
    GameObject* canvas = MakeCanvas("Canvas");
    HoldArea* hold = MakeHoldArea(canvas);

    Press({100, 100});
    EXPECT_TRUE(hold->held());
    Move({900, 900});
    Release({900, 900});  // lifted after sliding off: the hold still ends
    EXPECT_FALSE(hold->held());
    Press({900, 900});
    Release({100, 100});  // began elsewhere: neither down nor up
    EXPECT_EQ(clicks, (Names{"down", "up"}));

    clicks.clear();
    Press({100, 100});
    // Both presses use the same pointer id, which is what makes the second one close the first.
    Press({100, 100});  // the host lost a release: the first press ends before the next
    Release({100, 100});
    EXPECT_EQ(clicks, (Names{"down", "up", "down", "up"}));
}

TEST_F(WidgetsTest, AButtonThatCannotBePressedIsDrawnGreyed) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* screen = MakeBox("Screen", canvas, {0, 0}, {1080, 1920});
    auto* group = screen->AddComponent<engine::WidgetGroup>();
    engine::Button* button = MakeButton("Ok", screen, {100, 100}, {200, 100});
    auto* image = button->gameObject().GetComponent<Image>();
    image->setColor({0.2f, 0.8f, 0.4f, 1.f});
    EXPECT_EQ(image->DrawColor(), glm::vec4(0.2f, 0.8f, 0.4f, 1.f));

    button->setInteractable(false);
    // The tint scales the colour channels by 0.78 and halves the alpha. The vectors are compared
    // exactly, so the products are written out; a rounded 0.156 for the red channel might not
    // match.
    const glm::vec4 greyed(0.2f * 0.78f, 0.8f * 0.78f, 0.4f * 0.78f, 0.5f);
    EXPECT_EQ(image->DrawColor(), greyed);
    button->setInteractable(true);
    group->setInteractable(false);
    EXPECT_EQ(image->DrawColor(), greyed) << "a group that takes no presses greys it too";
    group->setInteractable(true);
    group->setAlpha(0.5f);
    // A group's alpha alone does not grey the button: the colour stays as set and 1 * 0.5 gives
    // the alpha.
    EXPECT_EQ(image->DrawColor(), glm::vec4(0.2f, 0.8f, 0.4f, 0.5f));
}

// Losing interactability during a hold still delivers the "up", but deactivating the object ends
// the hold silently.
TEST_F(WidgetsTest, HoldAreaFollowsInteractionAndActivity) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* screen = MakeBox("Screen", canvas, {0, 0}, {1080, 1920});
    auto* group = screen->AddComponent<engine::WidgetGroup>();
    HoldArea* hold = MakeHoldArea(screen);

    group->setInteractable(false);
    Press({100, 100});
    Release({100, 100});
    EXPECT_TRUE(clicks.empty());

    group->setInteractable(true);
    Press({100, 100});
    group->setInteractable(false);  // e.g. a panel opened during the hold
    Release({100, 100});
    EXPECT_EQ(clicks, (Names{"down", "up"})) << "a reported press always gets its release";

    clicks.clear();
    group->setInteractable(true);
    Press({100, 100});
    hold->gameObject().SetActive(false);
    Release({100, 100});
    hold->gameObject().SetActive(true);
    EXPECT_FALSE(hold->held());
    Press({100, 100});
    Release({100, 100});
    // The first "down" has no "up" because the area was deactivated while held. The second pair
    // shows that it works again once reactivated.
    EXPECT_EQ(clicks, (Names{"down", "down", "up"}));
}

TEST_F(WidgetsTest, ImageFillStaysInRangeAndShapesTheFilledPart) {
    Image image;
    struct Amount {
        float set, read;
    };
    // Values beyond either end are clamped to 0 and 1, and NaN, which an ordinary comparison would
    // let through, reads back as 0.
    for (const Amount& a : {Amount{-1.f, 0.f}, Amount{0.4f, 0.4f}, Amount{2.f, 1.f},
                            Amount{std::numeric_limits<float>::quiet_NaN(), 0.f}}) {
        image.setFillAmount(a.set);
        EXPECT_EQ(image.fillAmount(), a.read) << a.set;
    }

    struct Case {
        Image::FillMethod method;
        int origin;
        Rect expected;
    };
    // With a width of 200 and a height of 100, a fill of 0.25 is 50 units across or 25 units up.
    // Origin 1 measures from the right or top instead, giving 150 to 200 or 75 to 100. A radial
    // fill leaves the rectangle whole, since its shape is described by angles.
    const Rect r{{0, 0}, {200, 100}};
    const Case cases[] = {
        {Image::FillMethod::None, 0, r},
        {Image::FillMethod::Horizontal, 0, {{0, 0}, {50, 100}}},
        {Image::FillMethod::Horizontal, 1, {{150, 0}, {200, 100}}},
        {Image::FillMethod::Vertical, 0, {{0, 0}, {200, 25}}},
        {Image::FillMethod::Vertical, 1, {{0, 75}, {200, 100}}},
        {Image::FillMethod::Radial360, 0, r},
    };
    image.setFillAmount(0.25f);
    for (const Case& c : cases) {
        image.setFillMethod(c.method);
        image.setFillOrigin(c.origin);
        EXPECT_EQ(image.FilledRect(r), c.expected) << static_cast<int>(c.method) << "/" << c.origin;
    }

    image.setFillOrigin(2);  // from the top, clockwise: a quarter turn towards the right
    EXPECT_EQ(image.Radial().startDegrees, 90.f);
    // Angles grow counter-clockwise, so a clockwise quarter turn is -90.
    EXPECT_EQ(image.Radial().sweepDegrees, -90.f);
    image.setFillClockwise(false);
    EXPECT_EQ(image.Radial().sweepDegrees, 90.f);

    EXPECT_EQ(image.PictureRect(r, 1.f), r) << "aspect kept only when asked";
    image.setPreserveAspect(true);
    // The second argument is width divided by height. A square picture is limited by the height of
    // 100 and centred across, leaving 50 on each side; at 4 the width limits it to a height of 50,
    // with 25 above and below.
    EXPECT_EQ(image.PictureRect(r, 1.f), (Rect{{50, 0}, {150, 100}}));
    EXPECT_EQ(image.PictureRect(r, 4.f), (Rect{{0, 25}, {200, 75}}));
    EXPECT_EQ(image.PictureRect(r, 0.f), r) << "a picture of unknown size fills the rectangle";
}

}  // namespace
