#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace engine {

template <class T>
class TypeBuilder;

// A named value that game code sets and the state rules read.
struct AnimatorParameter {
    enum class Type { Bool, Float };
    std::string name;
    Type type = Type::Bool;
    float value = 0.f;  // a bool is 0 or 1

    static void Describe(TypeBuilder<AnimatorParameter>& t);
};

// A state that holds while the parameter `when` is above `above` (a true bool is 1).
struct AnimatorState {
    std::string name;
    std::string when;
    float above = 0.5f;

    static void Describe(TypeBuilder<AnimatorState>& t);
};

// Picks the animation a model shows from its parameters: the first state whose rule holds, else
// the default state. The renderer reads the state's name and how long it has been in it.
//   {"type": "AnimationController", "parameters": [{"name": "Walk"}],
//    "states": [{"name": "Walk", "when": "Walk"}], "defaultState": "Idle"}
class AnimationController : public Component {
  public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState = "Idle";

    // Unknown names and values of the wrong type change nothing and log a warning.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    const std::string& currentState() const { return state_; }
    // Seconds of game time since the current state began.
    float stateTime() const { return stateTime_; }

    // Moves the state's clock on (the effects system calls it each frame).
    void Advance(float dt) { stateTime_ += dt; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<AnimationController>& t);

  private:
    // Index of the parameter of that name, or -1.
    int IndexOf(std::string_view name) const;
    // Index of the parameter of that name and type, or -1 after a warning.
    int Find(std::string_view name, AnimatorParameter::Type type) const;
    void Set(std::string_view name, AnimatorParameter::Type type, float value);
    void ChooseState();

    std::string state_;
    float stateTime_ = 0.f;
};

}  // namespace engine
