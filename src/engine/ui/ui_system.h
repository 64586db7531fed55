#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/ui/pointer_event.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

// Pointer dispatch for the widgets of the enabled canvases. The host queues pointer events in
// screen pixels; the input phase of the frame delivers them. A press reaches the top-most
// raycast target under the pointer: canvases by sort order, then, within a canvas, later siblings
// above earlier ones and children above their parent. Inactive objects, disabled graphics and
// everything under a widget group that does not block raycasts are passed over. The pointer
// handlers of the target (or of its nearest ancestor that has any) take the press, its drags and
// its release; a click follows when the release is over the same object.
class UISystem {
  public:
    // What the script driver reports of one active widget.
    struct WidgetState {
        std::string path;
        float alpha = 1.f;                 // opacity left by the widget groups
        std::optional<std::string> text;   // a label's text
        std::optional<bool> interactable;  // buttons and sliders
        std::optional<float> value;        // sliders
        std::optional<float> fill;         // images with a fill method
    };

    // From the host; delivered in the next input phase, in order.
    void Queue(const PointerEvent& event);
    // Delivers one event at once (headless code between frames).
    void Dispatch(const PointerEvent& event);
    // Sees each event as Dispatch delivers it (the headless touches below included), so that a
    // recording can keep them; empty: nothing watches.
    void SetDispatchWatcher(std::function<void(const PointerEvent&)> watcher) {
        dispatchWatcher_ = std::move(watcher);
    }
    void Input();

    // The top-most raycast target at a screen point, or null.
    Graphic* Raycast(const glm::vec2& screenPoint) const;
    // The object whose pointer handlers a press at the point would reach, or null.
    GameObject* HandlerAt(const glm::vec2& screenPoint) const;

    // A finger on the centre of a widget, as a player would use it, delivered at once. True when
    // the event reached the widget's handlers (which may still ignore it, being non-interactable);
    // otherwise a warning says what happened instead. A release is always delivered to what took
    // the press.
    bool Press(GameObject& widget, int pointerId = 0);
    bool Release(GameObject& widget, int pointerId = 0);
    bool Click(GameObject& widget, int pointerId = 0);
    // The same for the active object at a path from a scene root ("Canvas/WinPanel/Next").
    bool Press(std::string_view path, int pointerId = 0);
    bool Release(std::string_view path, int pointerId = 0);
    bool Click(std::string_view path, int pointerId = 0);

    // Every active object under an enabled canvas that carries a widget, in draw order.
    std::vector<WidgetState> ActiveWidgets() const;

    // Outermost enabled canvases, bottom first (the renderer draws in this order).
    std::vector<Canvas*> CanvasesInDrawOrder() const;
    bool pressed(int pointerId = 0) const;

    // Canvases register while enabled.
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);

  private:
    struct HeldPointer {
        int pointerId;
        Ref<GameObject> target;  // empty when the press hit no handler
    };

    enum class Touch { Press, Release, Click };

    HeldPointer* Held(int pointerId);
    void PressAt(const PointerEvent& e);
    void MoveAt(const PointerEvent& e);
    void ReleaseAt(const PointerEvent& e, bool mayClick);
    // A headless press, release or click, with the check that it reached the widget.
    bool TouchWidget(GameObject& widget, Touch touch, int pointerId);
    GameObject* FindWidget(std::string_view path) const;

    std::vector<PointerEvent> queue_;
    std::vector<PointerEvent> delivering_;
    std::vector<Canvas*> canvases_;
    std::vector<HeldPointer> held_;
    std::function<void(const PointerEvent&)> dispatchWatcher_;
};

}  // namespace engine
