/*
 * Turns pointer events into calls on the handlers of the widget under the pointer, and lets code
 * press, release and click widgets by object or path. Input drains the queue into Dispatch, which
 * routes by phase to PressAt, MoveAt or ReleaseAt; these share held_, which remembers the object
 * that took each pointer's press. A target is found by trying canvases from the top down, taking
 * the top-most graphic hit and climbing to the nearest object with live handlers. Simulated
 * touches go through the same Dispatch, so a covering widget intercepts them as it would a finger.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_group.h"
#include "engine/world.h"

namespace engine {
namespace {

using Frame = RectTransform::Frame;
using Phase = PointerEvent::Phase;

// Disabled handlers do not count, so an object that has no others is passed over and the event
// climbs to an ancestor.
bool HasHandlers(const GameObject& o) {
    for (const PointerHandler* h : o.GetComponents<PointerHandler>()) {
        if (h->isActiveAndEnabled()) return true;
    }
    return false;
}

// The object, from `hit` upwards, whose handlers take events that land on `hit`.
GameObject* HandlerObjectFrom(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent()) {
        if (HasHandlers(*o)) return o;
    }
    return nullptr;
}

// The top-most raycast target under `p` (canvas units) in the subtree of an active object.
Graphic* HitIn(const GameObject& object, const Frame& frame, const glm::vec2& p) {
    // An enabled group that does not block raycasts takes its whole subtree out of hit testing,
    // not just this object.
    for (const WidgetGroup* g : object.GetComponents<WidgetGroup>()) {
        if (g->enabled() && !g->blocksRaycasts()) return nullptr;
    }
    const auto& children = object.children();
    // Children are tried before the object's own graphics, and later siblings before earlier ones,
    // so the first match is the top-most.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const GameObject& child = **it;
        if (!child.activeInHierarchy() || child.destroying()) continue;
        if (Graphic* hit = HitIn(child, RectTransform::ChildFrame(frame, child), p)) return hit;
    }
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (g->enabled() && g->raycastTarget() && frame.CanvasRect().Contains(p)) return g;
    }
    return nullptr;
}

// Calls `fn` on the target's handlers, collected up front as references; the target itself is not
// touched once the calls begin, since a handler may destroy it.
template <class F>
void Deliver(GameObject* target, const char* hook, F&& fn) {
    if (!target) return;
    // Handlers may destroy or deactivate one another; each is checked just before its turn.
    std::vector<Ref<PointerHandler>> handlers;
    for (PointerHandler* h : target->GetComponents<PointerHandler>())
        handlers.emplace_back(h);
    for (const Ref<PointerHandler>& ref : handlers) {
        PointerHandler* h = ref.get();
        if (h && h->isActiveAndEnabled()) GuardedHook(*h, hook, [&] { fn(*h); });
    }
}

// Sibling indices from the scene root down, for ordering canvases by hierarchy.
std::vector<int> HierarchyKey(const GameObject& o) {
    std::vector<int> key;
    for (const GameObject* at = &o; at; at = at->parent())
        key.push_back(at->transform().GetSiblingIndex());
    // Collected from the object upwards, so {0, 2} becomes {2, 0}: child 0 of root 2. Root-first
    // keys compare correctly as plain vectors.
    std::reverse(key.begin(), key.end());
    return key;
}

// Lists parents before their children. The optional parts of a state are filled in only when the
// object has the matching component.
void CollectStates(const GameObject& o, std::vector<UISystem::WidgetState>& out) {
    UISystem::WidgetState s;
    s.path = o.path();
    s.alpha = WidgetGroup::AlphaOf(o);
    // Reports the text the game set, not a passing figure from shownText().
    if (const Text* t = o.GetComponent<Text>()) s.text = t->text();
    if (const Selectable* sel = o.GetComponent<Selectable>())
        s.interactable = sel->IsInteractable();
    if (const Slider* slider = o.GetComponent<Slider>()) s.value = slider->value();
    if (const Image* img = o.GetComponent<Image>();
        img && img->fillMethod() != Image::FillMethod::None) {
        s.fill = img->fillAmount();
    }
    out.push_back(std::move(s));
    for (const auto& child : o.children()) {
        if (child->activeInHierarchy() && !child->destroying()) CollectStates(*child, out);
    }
}

}  // namespace

void UISystem::Queue(const PointerEvent& event) {
    queue_.push_back(event);
}

void UISystem::Input() {
    // Events queued by handlers while these are delivered wait for the next frame.
    delivering_.swap(queue_);
    for (const PointerEvent& e : delivering_)
        Dispatch(e);
    // The next swap hands this vector to queue_, so events left in it would be delivered a second
    // time.
    delivering_.clear();
}

void UISystem::Dispatch(const PointerEvent& e) {
    // Sees the event before any handler runs, including events made by TouchWidget.
    if (dispatchWatcher_) dispatchWatcher_(e);
    switch (e.phase) {
        case Phase::Press:
            PressAt(e);
            break;
        case Phase::Move:
            MoveAt(e);
            break;
        case Phase::Release:
            ReleaseAt(e, true);
            break;
    }
}

// The result points into held_, so it must not be used after an entry is added or erased.
UISystem::HeldPointer* UISystem::Held(int pointerId) {
    for (HeldPointer& h : held_) {
        if (h.pointerId == pointerId) return &h;
    }
    return nullptr;
}

// Also true for a press that landed on nothing, since PressAt records it with an empty target.
bool UISystem::pressed(int pointerId) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const HeldPointer& h) { return h.pointerId == pointerId; });
}

void UISystem::PressAt(const PointerEvent& e) {
    // A press on a pointer that never reported its release ends the old press first, without a
    // click, so the widget that took it is not left held.
    if (Held(e.pointerId)) ReleaseAt(e, false);
    // Looked up after the old press has ended, because its OnPointerUp handlers may have changed
    // what lies here.
    GameObject* target = HandlerAt(e.position);
    // Recorded before delivery, so a handler that asks already finds the pointer pressed.
    held_.push_back({e.pointerId, Ref<GameObject>(target)});
    Deliver(target, "OnPointerDown", [&](PointerHandler& h) { h.OnPointerDown(e); });
}

void UISystem::MoveAt(const PointerEvent& e) {
    HeldPointer* held = Held(e.pointerId);
    // Moves without a press, such as a hovering mouse, reach no handler.
    if (!held) return;
    Deliver(held->target.get(), "OnPointerDrag", [&](PointerHandler& h) { h.OnPointerDrag(e); });
}

void UISystem::ReleaseAt(const PointerEvent& e, bool mayClick) {
    HeldPointer* held = Held(e.pointerId);
    if (!held) return;
    // Copied, and the entry erased, before any handler runs: a handler may change held_, which
    // would leave `held` dangling.
    const Ref<GameObject> target = held->target;
    held_.erase(held_.begin() + (held - held_.data()));
    Deliver(target.get(), "OnPointerUp", [&](PointerHandler& h) { h.OnPointerUp(e); });
    if (!mayClick) return;
    // Tested again after OnPointerUp, so a widget that hides itself there gets no click.
    GameObject* over = HandlerAt(e.position);
    if (over && over == target.get()) {
        Deliver(over, "OnPointerClick", [&](PointerHandler& h) { h.OnPointerClick(e); });
    }
}

Graphic* UISystem::Raycast(const glm::vec2& screenPoint) const {
    const std::vector<Canvas*> order = CanvasesInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // Each canvas has its own scale factor, so the screen point is converted anew for each
        // one.
        const Frame frame = RectTransform::RootFrame(**it);
        if (Graphic* hit = HitIn((*it)->gameObject(), frame, frame.ScreenToCanvas(screenPoint))) {
            return hit;
        }
    }
    return nullptr;
}

GameObject* UISystem::HandlerAt(const glm::vec2& screenPoint) const {
    Graphic* hit = Raycast(screenPoint);
    return hit ? HandlerObjectFrom(&hit->gameObject()) : nullptr;
}

// Sends a touch at the widget and returns true only if the object that took it is the one the
// widget's own events would climb to. Otherwise it logs a warning and returns false, even though
// the events may already have been sent to something else.
bool UISystem::TouchWidget(GameObject& widget, Touch touch, int pointerId) {
    static constexpr const char* kVerb[] = {"Press", "Release", "Click"};
    const std::string what =
        std::string(kVerb[static_cast<int>(touch)]) + " on '" + widget.path() + "'";
    // A finger reaches only what is on the screen: the middle of the widget's visible part.
    const Rect onScreen = RectTransform::FrameOf(widget).ScreenRect();
    const App& app = App::Get();
    // On an 800-pixel-wide screen, a widget from x 700 to 900 is touched at 750. One from 900 to
    // 1000 gives a width of 800 - 900 = -100, which marks it as off the screen.
    const Rect visible{glm::max(onScreen.min, glm::vec2(0.f)),
                       glm::min(onScreen.max, glm::vec2(app.screenWidth(), app.screenHeight()))};
    const glm::vec2 at = visible.center();
    GameObject* reached = nullptr;
    if (touch == Touch::Release) {
        // The release goes to whatever took the press, and is sent even when the widget has gone
        // meanwhile, so the pointer is never left held.
        const HeldPointer* held = Held(pointerId);
        if (!held) {
            Log::Warning(what + ": nothing is pressed");
            return false;
        }
        // Read before the dispatch, which erases the held entry.
        reached = held->target.get();
        Dispatch({Phase::Release, at, pointerId});
    }
    // Checked after a release has been sent, so for a release this affects only the result.
    if (!widget.activeInHierarchy()) {
        Log::Warning(what + ": the widget is not active");
        return false;
    }
    GameObject* handler = HandlerObjectFrom(&widget);
    if (!handler) {
        Log::Warning(what + ": nothing there takes pointer events");
        return false;
    }
    if (touch != Touch::Release) {
        if (visible.width() < 0.f || visible.height() < 0.f) {
            Log::Warning(what + ": the widget is off the screen");
            return false;
        }
        // A press lands on whatever lies on top.
        reached = HandlerAt(at);
        Dispatch({Phase::Press, at, pointerId});
        // Goes through ReleaseAt, so OnPointerClick still requires the same object to be under the
        // point after the press.
        if (touch == Touch::Click) Dispatch({Phase::Release, at, pointerId});
    }
    if (reached != handler) {
        Log::Warning(what + " reached " +
                     (reached ? "'" + reached->path() + "'" : std::string("nothing")) + " instead");
    }
    return reached == handler;
}

bool UISystem::Press(GameObject& widget, int pointerId) {
    return TouchWidget(widget, Touch::Press, pointerId);
}

bool UISystem::Release(GameObject& widget, int pointerId) {
    return TouchWidget(widget, Touch::Release, pointerId);
}

bool UISystem::Click(GameObject& widget, int pointerId) {
    return TouchWidget(widget, Touch::Click, pointerId);
}

GameObject* UISystem::FindWidget(std::string_view path) const {
    GameObject* o = World::Current().Find(path);
    if (!o) Log::Warning("No active widget at '" + std::string(path) + "'");
    return o;
}

bool UISystem::Press(std::string_view path, int pointerId) {
    GameObject* o = FindWidget(path);
    return o && Press(*o, pointerId);
}

bool UISystem::Release(std::string_view path, int pointerId) {
    GameObject* o = FindWidget(path);
    return o && Release(*o, pointerId);
}

bool UISystem::Click(std::string_view path, int pointerId) {
    GameObject* o = FindWidget(path);
    return o && Click(*o, pointerId);
}

// Lists the bottom-most canvas first, the reverse of the order in which Raycast tries them.
std::vector<UISystem::WidgetState> UISystem::ActiveWidgets() const {
    std::vector<WidgetState> out;
    for (const Canvas* c : CanvasesInDrawOrder())
        CollectStates(c->gameObject(), out);
    return out;
}

// Returns the outermost enabled canvases from bottom to top: by sortOrder, then persistent scene
// above the others, then hierarchy. Hit testing depends on this order, so it must match what is
// drawn.
std::vector<Canvas*> UISystem::CanvasesInDrawOrder() const {
    struct Entry {
        Canvas* canvas;
        int sceneRank;
        std::vector<int> key;
    };
    const Scene* persistent = &World::Current().persistentScene();
    std::vector<Entry> entries;
    for (Canvas* c : canvases_) {
        const GameObject& o = c->gameObject();
        // A canvas inside another is drawn as part of the outer one.
        if (o.parent() && o.parent()->GetComponentInParent<Canvas>()) continue;
        if (!c->isActiveAndEnabled()) continue;
        // Objects kept across scene loads (overlays and dialogues) draw above the scene's own.
        entries.push_back({c, o.scene() == persistent ? 1 : 0, HierarchyKey(o)});
    }
    // Stable, so canvases that tie on all three criteria stay in the order they were registered.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortOrder() != b.canvas->sortOrder()) {
            return a.canvas->sortOrder() < b.canvas->sortOrder();
        }
        if (a.sceneRank != b.sceneRank) return a.sceneRank < b.sceneRank;
        return a.key < b.key;
    });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        out.push_back(e.canvas);
    return out;
}

// Registering twice has no effect. The list holds plain pointers that are dereferenced later, so a
// canvas must be unregistered before it is destroyed.
void UISystem::Register(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvases_.push_back(&canvas);
    }
}

void UISystem::Unregister(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

}  // namespace engine
