/*
 * Finds widgets by walking the component tree under each scene root and keeping the first match.
 * The ForEachRoot callbacks return nothing, so they cannot end the walk themselves; once `found`
 * is set, later roots are skipped. Both functions return null when nothing matches.
 */
#include "app/widget_lookup.h"

#include <string>
#include <variant>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_area.h"
#include "engine/world.h"

namespace app {

engine::HoldArea* FindHoldArea(engine::World& world) {
    engine::HoldArea* found = nullptr;
    world.ForEachRoot([&](engine::GameObject& root) {
        if (!found) found = root.GetComponentInChildren<engine::HoldArea>();
    });
    return found;
}

engine::Button* FindWiredButton(engine::World& world, std::string_view call,
                                const engine::Arg& arg) {
    const bool anyArg = std::holds_alternative<std::monostate>(arg);
    engine::Button* found = nullptr;
    world.ForEachRoot([&](engine::GameObject& root) {
        if (found) return;
        for (engine::Button* button : root.GetComponentsInChildren<engine::Button>()) {
            for (const engine::WiredCall& c : button->onClick.calls) {
                if (c.type + "." + c.operation != call) continue;
                // Compared as text, so an int 1 matches a float 1 or "1", but not true.
                if (!anyArg && engine::ArgToString(c.arg) != engine::ArgToString(arg)) continue;
                found = button;
                return;
            }
        }
    });
    return found;
}

}  // namespace app
