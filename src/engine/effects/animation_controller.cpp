/*
 * Chooses a named animation state from parameters that game code sets. Each successful set stores
 * the value and at once runs the rules again, so the current state is up to date when the setter
 * returns. Enabling registers the controller with the effects system, which moves the state's
 * clock on, and disabling takes it off that list. Writing to the public parameter or state lists
 * directly does not run the rules; the next set or enable does.
 */
#include "engine/effects/animation_controller.h"

#include "engine/effects/effects_system.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/world.h"

ENGINE_ENUM_NAMES(engine::AnimatorParameter::Type, {"Bool", engine::AnimatorParameter::Type::Bool},
                  {"Float", engine::AnimatorParameter::Type::Float});

namespace engine {

void AnimatorParameter::Describe(TypeBuilder<AnimatorParameter>& t) {
    t.Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("value", &AnimatorParameter::value);
}

void AnimatorState::Describe(TypeBuilder<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name)
        .Field("when", &AnimatorState::when)
        .Field("above", &AnimatorState::above);
}

void AnimationController::Describe(TypeBuilder<AnimationController>& t) {
    t.Field("parameters", &AnimationController::parameters)
        .Field("states", &AnimationController::states)
        .Field("defaultState", &AnimationController::defaultState);
}

// This only reports the broken rules; they stay in the list, and the choice of state passes over
// them.
void AnimationController::Awake() {
    for (const AnimatorState& s : states) {
        if (IndexOf(s.when) < 0) {
            Log::Warning("AnimationController on '" + gameObject().path() + "': state '" + s.name +
                         "' depends on unknown parameter '" + s.when + "' and never holds");
        }
    }
}

void AnimationController::OnEnable() {
    World::Current().GetSystem<EffectsSystem>().Add(*this);
    // The state name starts out empty, so the first enable normally takes a state and starts its
    // clock. A later enable keeps both name and clock if the rules still give the same state.
    ChooseState();
}

void AnimationController::OnDisable() {
    World::Current().GetSystem<EffectsSystem>().Remove(*this);
}

// With duplicate names the first parameter wins, for reading, setting and the rules alike.
int AnimationController::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimationController::Find(std::string_view name, AnimatorParameter::Type type) const {
    const int i = IndexOf(name);
    if (i < 0) {
        Log::Warning("AnimationController on '" + gameObject().path() + "' has no parameter '" +
                     std::string(name) + "'");
    } else if (parameters[static_cast<size_t>(i)].type != type) {
        Log::Warning("AnimationController on '" + gameObject().path() + "': parameter '" +
                     std::string(name) + "' is not a " +
                     (type == AnimatorParameter::Type::Bool ? "Bool" : "Float"));
        // A wrong type is treated like a missing name, so SetBool cannot overwrite a Float with 0
        // or 1.
        return -1;
    }
    return i;
}

void AnimationController::Set(std::string_view name, AnimatorParameter::Type type, float value) {
    const int i = Find(name, type);
    if (i < 0) return;
    parameters[static_cast<size_t>(i)].value = value;
    ChooseState();
}

void AnimationController::SetBool(std::string_view name, bool value) {
    Set(name, AnimatorParameter::Type::Bool, value ? 1.f : 0.f);
}

bool AnimationController::GetBool(std::string_view name) const {
    const int i = Find(name, AnimatorParameter::Type::Bool);
    // A missing or mistyped parameter reads as false, after the warning from Find.
    return i >= 0 && parameters[static_cast<size_t>(i)].value != 0.f;
}

void AnimationController::SetFloat(std::string_view name, float value) {
    Set(name, AnimatorParameter::Type::Float, value);
}

float AnimationController::GetFloat(std::string_view name) const {
    const int i = Find(name, AnimatorParameter::Type::Float);
    return i >= 0 ? parameters[static_cast<size_t>(i)].value : 0.f;
}

// The order of the states is their priority: the first rule that holds ends the search. The
// comparison is strict, so with `above` at 0.5 a value of 0.5 does not hold, while a true bool,
// stored as 1, does.
void AnimationController::ChooseState() {
    const std::string* chosen = &defaultState;
    for (const AnimatorState& s : states) {
        const int i = IndexOf(s.when);
        if (i >= 0 && parameters[static_cast<size_t>(i)].value > s.above) {
            chosen = &s.name;
            break;
        }
    }
    // The clock restarts only when the name changes, so setting the same value every frame does
    // not restart the animation. Two rules that share a name count as one state.
    if (*chosen != state_) {
        state_ = *chosen;
        stateTime_ = 0.f;
    }
}

}  // namespace engine
