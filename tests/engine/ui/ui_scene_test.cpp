/*
 * Loads a whole screen from JSON and drives it with pointer input, to check that fields,
 * references and event wiring survive the trip from text to live objects. The JSON names
 * operations such as "ScreenStub.AddCash", which a stub component registers through reflection and
 * records when called. One test walks through a single instance, with each step building on the
 * state left by the last; the other instantiates the same prefab twice and checks that the wiring
 * stays within each copy.
 */
#include "engine/prefab.h"
#include "engine/reflection.h"
#include "engine/ui/hold_area.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_group.h"
#include "ui_fixture.h"

using engine::GameObject;
using engine::Log;

namespace {

// What a screen controller would be: operations that the widgets call by name.
class ScreenStub : public engine::Component {
  public:
    int cash = 0;
    std::vector<float> ages;
    std::vector<std::string> holds;

    void AddCash(int amount) { cash += amount; }
    void OnAge(float age) { ages.push_back(age); }
    void HoldDown() { holds.push_back("down"); }
    void HoldUp() { holds.push_back("up"); }

    // The operation names registered here are joined to the type name in the JSON calls, as in
    // "ScreenStub.OnAge", so renaming one means changing `kScreen` too.
    static void Describe(engine::TypeBuilder<ScreenStub>& t) {
        t.Op("AddCash", &ScreenStub::AddCash)
            .Op("OnAge", &ScreenStub::OnAge)
            .Op("HoldDown", &ScreenStub::HoldDown)
            .Op("HoldUp", &ScreenStub::HoldUp);
    }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(ScreenStub)

namespace {

// Event targets and `fillRect` are paths below the prefab's root, so they say "Next/Label" and not
// "Canvas/Next/Label". Sibling order matters as well: HoldArea comes before the other widgets and
// therefore lies beneath them, and its fully transparent image still takes hits. The last listener
// of Next switches the button off, so a second click must not pay again.
const char* kScreen = R"({
  "name": "Canvas",
  "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0, "sortOrder": 3}],
  "children": [
    {"name": "Controller", "components": [{"type": "ScreenStub"}]},
    {"name": "HoldArea", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 0]},
      {"type": "HoldArea",
       "onPointerDown": [{"target": "Controller", "call": "ScreenStub.HoldDown"}],
       "onPointerUp": [{"target": "Controller", "call": "ScreenStub.HoldUp"}]}]},
    {"name": "Next", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
       "anchoredPosition": [0, 200], "sizeDelta": [400, 160]},
      {"type": "Image", "color": [0.2, 0.8, 0.2, 1], "sprite": "UI/next.png", "preserveAspect": true},
      {"type": "Button", "onClick": [
        {"target": "Controller", "call": "ScreenStub.AddCash", "arg": 50},
        {"target": "Next/Label", "call": "Text.SetText", "arg": "Done"},
        {"target": "Next", "call": "Button.SetInteractable", "arg": false}]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "Next", "fontSize": 64, "alignment": "LowerRight", "color": [1, 1, 1, 1]}]}]},
    {"name": "Age", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
       "anchoredPosition": [0, -100], "sizeDelta": [-80, 100]},
      {"type": "Image"},
      {"type": "Slider", "minValue": 0, "maxValue": 100, "wholeNumbers": true, "value": 18,
       "fillRect": "Age/Fill",
       "onValueChanged": [{"target": "Controller", "call": "ScreenStub.OnAge"}]}],
     "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "Timer", "components": [
      {"type": "RectTransform"},
      {"type": "Image", "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.25, "fillClockwise": false,
       "raycastTarget": false}]},
    {"name": "Locked", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100]},
      {"type": "WidgetGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": true}],
     "children": [{"name": "Buy", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "Controller", "call": "ScreenStub.AddCash", "arg": 1000}]}]}]}
  ]
})";

using UISceneTest = uitest::UiTest;

// The steps share one instance and run in order: loaded values first, then clicks that change
// them. The cash of 50 earned by the first click is the baseline for the later checks that nothing
// more was paid.
TEST_F(UISceneTest, ScreenFromJsonLoadsFieldsAndWiresEvents) {
    auto prefab = engine::Prefab::Parse(kScreen, "screen.json");
    ASSERT_TRUE(prefab);
    GameObject* root = prefab->Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Log::ErrorCount(), 0);
    // The search from the root's transform uses a path below the root, whereas `world.Find` below
    // takes the path with the root's own name in front.
    auto* stub = root->transform().Find("Controller")->gameObject().GetComponent<ScreenStub>();
    auto* label = world.Find("Canvas/Next/Label")->GetComponent<engine::Text>();
    auto* timer = world.Find("Canvas/Timer")->GetComponent<engine::Image>();
    auto* age = world.Find("Canvas/Age")->GetComponent<engine::Slider>();

    EXPECT_EQ(root->GetComponent<engine::Canvas>()->sortOrder(), 3);
    EXPECT_EQ(label->text(), "Next");
    EXPECT_EQ(label->fontSize(), 64);
    EXPECT_EQ(label->alignment(), engine::Text::Alignment::LowerRight);
    EXPECT_EQ(world.Find("Canvas/Next")->GetComponent<engine::Image>()->sprite(), "UI/next.png");
    EXPECT_EQ(timer->fillMethod(), engine::Image::FillMethod::Radial360);
    // Origin 2 is the top, at 90 degrees. A fill of 0.25 covers a quarter of 360 degrees, and the
    // sweep is positive because the fill runs counter-clockwise.
    EXPECT_EQ(timer->Radial().startDegrees, 90.f);
    EXPECT_EQ(timer->Radial().sweepDegrees, 90.f);
    EXPECT_EQ(age->value(), 18.f);
    // The slider drives the anchor of its fill: 18 on a range of 0 to 100 gives 0.18 of the width.
    EXPECT_EQ(world.Find("Canvas/Age/Fill")->GetComponent<engine::RectTransform>()->anchorMax().x,
              0.18f)
        << "the fill shows the loaded value";

    // The button's wiring: cash, a label, and the button itself.
    EXPECT_TRUE(ui().Click("Canvas/Next"));
    EXPECT_EQ(stub->cash, 50);
    EXPECT_EQ(label->text(), "Done");
    // The return value tells whether the touch reached the widget, not whether it acted. The
    // unchanged cash on the next line shows that it did not.
    EXPECT_TRUE(ui().Click("Canvas/Next/Label")) << "still reached, but no longer interactable";
    EXPECT_EQ(stub->cash, 50);

    // The slider passes its value to an operation wired without an argument.
    // Its rectangle spans canvas x 40..1040 at the top of the screen.
    Press({790, 1770});
    Release({790, 1770});
    // The press sets (790 - 40) / 1000 * 100 = 75. The release at the same point leaves the value
    // unchanged and so adds no second entry.
    EXPECT_EQ(stub->ages, (std::vector<float>{75.f}));

    // The hold area lies under everything else.
    Press({540, 1000});
    Release({540, 1000});
    Press({540, 1000});
    Release({540, 1000});
    EXPECT_EQ(stub->holds, (std::vector<std::string>{"down", "up", "down", "up"}));

    // A button in a non-interactable group: nothing happens, and the hold area below stays still.
    EXPECT_TRUE(ui().Click("Canvas/Locked/Buy")) << "reached, but its group forbids interaction";
    EXPECT_EQ(stub->cash, 50);
    // Still the four entries from the two holds above: the blocked button took the hit, so it did
    // not fall through to the hold area.
    EXPECT_EQ(stub->holds.size(), 4u);

    for (const auto& s : ui().ActiveWidgets()) {
        if (s.path == "Canvas/Locked/Buy") {
            // The button has no group of its own; the alpha and the blocked state come from the
            // group on its parent.
            EXPECT_EQ(s.alpha, 0.5f);
            EXPECT_EQ(s.interactable, false);
        }
    }
}

// Both copies hold a "Controller" and a "Next", so a target looked up beyond its own instance
// could pay the wrong stub.
TEST_F(UISceneTest, TwoInstancesAreWiredToTheirOwnObjects) {
    auto prefab = engine::Prefab::Parse(kScreen, "screen.json");
    ASSERT_TRUE(prefab);
    GameObject* a = prefab->Instantiate();
    GameObject* b = prefab->Instantiate();
    b->GetComponent<engine::Canvas>()->setSortOrder(4);  // on top of the first
    // Addressed by object rather than by path, since both roots are named "Canvas" and a path
    // would not tell them apart.
    EXPECT_TRUE(ui().Click(b->transform().Find("Next")->gameObject()));
    EXPECT_EQ(a->transform().Find("Controller")->gameObject().GetComponent<ScreenStub>()->cash, 0);
    EXPECT_EQ(b->transform().Find("Controller")->gameObject().GetComponent<ScreenStub>()->cash, 50);
}

}  // namespace
