/*
 * Stores run-time listeners and carries out an event: wired calls first, in their order, then the
 * listeners. A wired call is looked up by name each time it runs, from target to component to
 * operation; a step that fails logs a warning and skips that call alone.
 */
#include "engine/wired_event.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/type_registry.h"

namespace engine {

// The wrapper drops the argument, so both kinds of listener share one list and one id sequence.
int WiredEvent::AddListener(std::function<void()> listener) {
    return AddListener([fn = std::move(listener)](const Arg&) { fn(); });
}

int WiredEvent::AddListener(std::function<void(const Arg&)> listener) {
    // Ids count up and are not reset when listeners are removed, so an old id cannot remove a
    // newer listener.
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void WiredEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void WiredEvent::Invoke(const Arg& dynamicArg) const {
    // Copies: a call may rewire or destroy the widget that owns this event.
    const std::vector<WiredCall> wired = calls;
    // A listener removed while the event runs is still called this time; one added waits for the
    // next Invoke.
    const std::vector<Listener> listeners = listeners_;
    for (const WiredCall& call : wired) {
        // Resolved call by call, since an earlier call in this list may have destroyed the target.
        GameObject* target = call.target.get();
        const std::string label = call.type + "." + call.operation;
        if (!target) {
            Log::Warning("Event call " + label + ": its target object is gone");
            continue;
        }
        // An empty argument means nothing was fixed at design time: a slider at 0.7 then passes
        // 0.7, while a call with its own 0.2 gets 0.2.
        const Arg& arg = std::holds_alternative<std::monostate>(call.arg) ? dynamicArg : call.arg;
        if (call.type == "GameObject") {
            // The one operation of a game object that content wires: showing and hiding it.
            if (call.operation != "SetActive") {
                Log::Warning("Event call " + label + ": a GameObject can only SetActive");
                continue;
            }
            Guarded(label.c_str(), [&] { target->SetActive(ArgAs<bool>(arg)); });
            continue;
        }
        Component* c = target->FindComponent(call.type);
        if (!c) {
            Log::Warning("Event call " + label + ": no " + call.type + " on '" + target->path() +
                         "'");
            continue;
        }
        const OperationInfo* op = c->type().FindOperation(call.operation);
        if (!op) {
            Log::Warning("Event call " + label + ": " + call.type + " has no such operation");
            continue;
        }
        Guarded(label.c_str(), [&] { op->call(*c, arg); });
    }
    for (const Listener& l : listeners)
        Guarded("event listener", [&] { l.fn(dynamicArg); });
}

}  // namespace engine
