/*
 * Gives UI tests a live world, short builders for widgets and a simulated pointer. A test makes a
 * canvas, hangs boxes, panels or buttons below it, and then presses, moves and releases at canvas
 * points, which are flipped into screen pixels and handed straight to the UI system without
 * waiting for a tick. Buttons built here append their names to one shared list, so comparing that
 * list shows which of them fired and in what order.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "support/fresh_run.h"

namespace uitest {

// A world with a 1080x1920 screen, on which a canvas that matches the width has one pixel per
// unit. Widgets are placed by their corner and size in canvas units (y up).
class UiTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::App::Get().setScreenSize(1080, 1920); }

    engine::UISystem& ui() { return world.GetSystem<engine::UISystem>(); }

    engine::GameObject* MakeCanvas(const std::string& name, int sortOrder = 0) {
        engine::GameObject* o = engine::GameObject::Create(name);
        auto* c = o->AddComponent<engine::Canvas>();
        c->setMatchWidthOrHeight(0.f);
        c->setSortOrder(sortOrder);
        return o;
    }

    // Anchors and pivot at zero make `corner` the offset from the parent's lower left corner to
    // the box's own. A box at (200, 200) in a parent at (100, 100) therefore starts at canvas
    // point (300, 300).
    static engine::GameObject* MakeBox(const std::string& name, engine::GameObject* parent,
                                       glm::vec2 corner, glm::vec2 size) {
        engine::GameObject* o = engine::GameObject::Create(name, &parent->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->setAnchorMin(glm::vec2(0.f));
        rt->setAnchorMax(glm::vec2(0.f));
        rt->setPivot(glm::vec2(0.f));
        rt->setAnchoredPosition(corner);
        rt->setSizeDelta(size);
        return o;
    }

    static engine::GameObject* MakePanel(const std::string& name, engine::GameObject* parent,
                                         glm::vec2 corner, glm::vec2 size) {
        engine::GameObject* o = MakeBox(name, parent, corner, size);
        o->AddComponent<engine::Image>();
        return o;
    }

    // An image with a button that notes its name in `clicks`.
    engine::Button* MakeButton(const std::string& name, engine::GameObject* parent,
                               glm::vec2 corner, glm::vec2 size) {
        engine::GameObject* o = MakePanel(name, parent, corner, size);
        auto* b = o->AddComponent<engine::Button>();
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    // A canvas point (y up) in screen pixels (y down).
    static glm::vec2 Screen(glm::vec2 canvasPoint) {
        // The canvas point (100, 100) becomes the screen pixel (100, 1820). This holds while the
        // screen is 1920 high and the canvas has one pixel per unit.
        return {canvasPoint.x, 1920.f - canvasPoint.y};
    }

    void Press(glm::vec2 canvasPoint, int id = 0) {
        Send(engine::PointerEvent::Phase::Press, canvasPoint, id);
    }
    void Move(glm::vec2 canvasPoint, int id = 0) {
        Send(engine::PointerEvent::Phase::Move, canvasPoint, id);
    }
    void Release(glm::vec2 canvasPoint, int id = 0) {
        Send(engine::PointerEvent::Phase::Release, canvasPoint, id);
    }
    void Tap(glm::vec2 canvasPoint) {
        Press(canvasPoint);
        Release(canvasPoint);
    }
    void Send(engine::PointerEvent::Phase phase, glm::vec2 canvasPoint, int id) {
        ui().Dispatch({phase, Screen(canvasPoint), id});
    }

    using Names = std::vector<std::string>;
    // Declared before `world` and so destroyed after it, because the button listeners inside the
    // world write to this list through `this`.
    Names clicks;
    test::FreshRun run_{{}};
    engine::World world;
};

}  // namespace uitest
