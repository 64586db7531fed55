#pragma once

namespace engine {

// How a tween reads and writes one value of its target, type-erased over the target's address.
template <class V>
struct TweenProperty {
    V (*get)(const void* target);
    void (*set)(void* target, const V& value);
};

// A property from a typed getter and setter (function pointers or captureless lambdas):
// `PropertyOf<&AnchoredX, &SetAnchoredX, RectTransform, float>()`.
template <auto Get, auto Set, class C, class V>
constexpr TweenProperty<V> PropertyOf() {
    return {
        [](const void* target) -> V { return Get(*static_cast<const C*>(target)); },
        [](void* target, const V& value) { Set(*static_cast<C*>(target), value); },
    };
}

}  // namespace engine
