/*
 * Checks how anchored rectangles are laid out on a canvas and turned into screen pixels. Most
 * tests build a canvas with the shared fixture, place rectangles under it, change the screen size
 * or a scale and read the resulting rectangle at once, with no frame between. Canvas rectangles
 * have y up and screen rectangles have y down, so the expected numbers flip between the two. The
 * last test leaves the canvas out.
 */
#include <cmath>

#include "ui_fixture.h"

using engine::App;
using engine::Canvas;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;

namespace {

// The label goes into each message, since the callers loop over tables and the line alone would
// not tell which case failed.
void ExpectRectNear(const Rect& actual, const Rect& expected, const std::string& label) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f) << label;
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f) << label;
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f) << label;
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f) << label;
}

using RectTransformTest = uitest::UiTest;

TEST_F(RectTransformTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    struct Case {
        int width, height;
        // Blends between fitting the width (0) and the height (1). At 1080 by 2400 the two ratios
        // to 1080 by 1920 are 1 and 1.25, and 0.5 gives their geometric mean, sqrt(1.25).
        float match;
        float scale;
    };
    const Case cases[] = {
        {1080, 1920, 0.5f, 1.f},    {540, 960, 0.f, 0.5f},    {540, 960, 1.f, 0.5f},
        {1080, 2400, 0.f, 1.f},     {1080, 2400, 1.f, 1.25f}, {1080, 2400, 0.5f, std::sqrt(1.25f)},
        {2160, 1920, 0.f, 2.f},     {2160, 1920, 1.f, 1.f},   {720, 1280, 0.5f, 2.f / 3.f},
        {0, 0, 0.5f, 1.f / 1440.f},  // no screen yet: finite, tiny
    };
    // One canvas serves the whole table, so its scale has to follow later changes of the screen
    // size and the match value.
    Canvas* canvas = MakeCanvas("Canvas")->GetComponent<Canvas>();
    for (const Case& c : cases) {
        App::Get().setScreenSize(c.width, c.height);
        canvas->setMatchWidthOrHeight(c.match);
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  " match " + std::to_string(c.match);
        // The tolerance is relative: a fixed 1e-3 would accept 0 for the row without a screen,
        // whose scale is about 0.0007.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, c.scale * 1e-3f) << label;
        // Canvas size times scale must give the screen back: 540 pixels at scale 0.5 are 1080
        // units. The row without a screen is left out of this.
        if (c.width > 0) {
            EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), c.width, 1e-2f) << label;
            EXPECT_NEAR(canvas->size().y * canvas->scaleFactor(), c.height, 1e-2f) << label;
        }
    }
}

// Anchors, pivot, position and size give the same layout on a taller screen: what is anchored to
// the bottom or top stays there, what is centred stays centred.
TEST_F(RectTransformTest, LayoutTableAtTwoScreenSizes) {
    struct Case {
        const char* name;
        // Measured with y up from the parent's lower left. The size is added to the span between
        // the anchors, so with anchors 0 to 1 a size of -100 leaves 1080 - 100 = 980 pixels, from
        // 50 to 1030.
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        Rect at1920, at2400;  // screen pixels, y down
    };
    // For the bottom-left corner, y runs from 20 to 70 above the lower edge, which on 1920 rows is
    // 1850 to 1900 counted from the top. With the pivot at a quarter of the width, 400 wide starts
    // 100 left of the centre: 540 - 100 = 440.
    const Case cases[] = {
        {"centred",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {{440, 910}, {640, 1010}},
         {{440, 1150}, {640, 1250}}},
        {"stretched with inset",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-100, -100},
         {{50, 50}, {1030, 1870}},
         {{50, 50}, {1030, 2350}}},
        {"bottom-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {{10, 1850}, {110, 1900}},
         {{10, 2330}, {110, 2380}}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {{970, 20}, {1070, 70}},
         {{970, 20}, {1070, 70}}},
        {"bottom strip",
         {0, 0},
         {1, 0},
         {.5f, 0},
         {0, 100},
         {0, 300},
         {{0, 1520}, {1080, 1820}},
         {{0, 2000}, {1080, 2300}}},
        {"top bar moved down",
         {.5f, 1},
         {.5f, 1},
         {.5f, 1},
         {0, -195},
         {600, 120},
         {{240, 195}, {840, 315}},
         {{240, 195}, {840, 315}}},
        {"pivot off centre",
         {.5f, .5f},
         {.5f, .5f},
         {.25f, .75f},
         {0, 0},
         {400, 200},
         {{440, 910}, {840, 1110}},
         {{440, 1150}, {840, 1350}}},
    };
    GameObject* canvas = MakeCanvas("Canvas");
    for (const Case& c : cases) {
        GameObject* o = GameObject::Create(c.name, &canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->setAnchorMin(c.anchorMin);
        rt->setAnchorMax(c.anchorMax);
        rt->setPivot(c.pivot);
        rt->setAnchoredPosition(c.position);
        rt->setSizeDelta(c.size);

        App::Get().setScreenSize(1080, 1920);
        ExpectRectNear(rt->ScreenRect(), c.at1920, std::string(c.name) + " at 1920");
        // Only the height grows and the sizes stay the same in pixels, so the fixture's canvas has
        // to scale by width here.
        App::Get().setScreenSize(1080, 2400);
        ExpectRectNear(rt->ScreenRect(), c.at2400, std::string(c.name) + " at 2400");
        // Half the pixels, the same layout: every edge halves.
        App::Get().setScreenSize(540, 960);
        // Both sides are halved together, so the scale is 0.5 whatever the match value.
        ExpectRectNear(rt->ScreenRect(), {c.at1920.min * 0.5f, c.at1920.max * 0.5f},
                       std::string(c.name) + " at 960");
    }
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentAndItsScale) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* parent = GameObject::Create("Parent", &canvas->transform());
    auto* prt = parent->AddComponent<RectTransform>();
    prt->setSizeDelta({400, 400});  // centred: canvas (340, 760) to (740, 1160)
    // A plain object in between fills its parent.
    GameObject* holder = GameObject::Create("Holder", &parent->transform());
    GameObject* child = GameObject::Create("Child", &holder->transform());
    auto* crt = child->AddComponent<RectTransform>();
    // Anchored to the top right with its pivot at its own lower left, so the child starts where
    // the parent ends, at (740, 1160). This makes any shift or scaling of the parent visible in
    // it.
    crt->setAnchorMin({1, 1});
    crt->setAnchorMax({1, 1});
    crt->setPivot({0, 0});
    crt->setSizeDelta({50, 50});

    ExpectRectNear(crt->CanvasRect(), {{740, 1160}, {790, 1210}}, "unscaled");

    // Scaling the parent about its pivot (its centre) takes the child along, scaled too.
    parent->transform().setLocalScale({0.5f, 0.5f, 1.f});
    // Half of 400 around the centre (540, 960) reaches 100 to each side. The child's corner moves
    // to (640, 1060) and its 50 units shrink to 25.
    ExpectRectNear(prt->CanvasRect(), {{440, 860}, {640, 1060}}, "scaled parent");
    ExpectRectNear(crt->CanvasRect(), {{640, 1060}, {665, 1085}}, "child of scaled parent");

    // A zero scale (a widget tweened away) leaves nothing but its pivot point.
    parent->transform().setLocalScale(glm::vec3(0.f));
    ExpectRectNear(prt->CanvasRect(), {{540, 960}, {540, 960}}, "zero scale");

    // Moving the anchored position moves the subtree; screen and canvas points convert back.
    parent->transform().setLocalScale(glm::vec3(1.f));
    // The parent's upper right corner goes from (740, 1160) to (440, 1260), and the child with it.
    prt->SetAnchoredPositionX(-300.f);
    prt->SetAnchoredPositionY(100.f);
    ExpectRectNear(crt->CanvasRect(), {{440, 1260}, {490, 1310}}, "moved parent");
    App::Get().setScreenSize(540, 960);
    // Taken after the screen size changes, because the conversion depends on it: x is 440 * 0.5 =
    // 220 and y is (1920 - 1260) * 0.5 = 330.
    const RectTransform::Frame f = crt->ComputeFrame();
    const glm::vec2 screen = f.CanvasToScreen({440, 1260});
    EXPECT_EQ(screen, glm::vec2(220, 330));
    EXPECT_EQ(f.ScreenToCanvas(screen), glm::vec2(440, 1260));
}

TEST_F(RectTransformTest, OutsideACanvasTheScreenIsTheParent) {
    GameObject* o = GameObject::Create("Loose");
    auto* rt = o->AddComponent<RectTransform>();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    // With anchors on opposite corners a zero size adds nothing, so the rectangle is exactly the
    // screen, one unit to a pixel.
    rt->setSizeDelta({0, 0});
    App::Get().setScreenSize(300, 200);
    ExpectRectNear(rt->ScreenRect(), {{0, 0}, {300, 200}}, "loose");
}

}  // namespace
