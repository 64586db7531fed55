#pragma once

#include <exception>
#include <string>

#include "engine/component.h"
#include "engine/log.h"

namespace engine {

// Runs a hook, event or callback; an exception that escapes it is logged as an error line and
// the frame goes on.
template <class F>
void Guarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + what);
    }
}

std::string HookLabel(const Component& c, const char* hook);

template <class F>
void GuardedHook(Component& c, const char* hook, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("Exception in " + HookLabel(c, hook) + ": " + e.what());
    } catch (...) {
        Log::Error("Exception in " + HookLabel(c, hook));
    }
}

}  // namespace engine
