#pragma once

#include <cstdint>
#include <string_view>

#include "engine/tween/ease.h"
#include "engine/tween/tween_callback.h"

namespace engine {

class TweenSystem;

enum class LoopType : uint8_t {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // every other loop runs back
};

// A handle to a running tween. It outlives the tween safely: once the tween has completed, been
// killed or lost its target, every call does nothing and IsActive() is false. The setters chain
// and take effect at once; start values are read when the tween starts to play (after its delay).
class Tween {
  public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // Before the first loop; no effect once the tween has started to play.
    Tween& SetDelay(float seconds);
    // Number of runs (1 plays once); -1 (or any negative count) loops until killed.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Groups tweens for KillById; an empty id clears it.
    Tween& SetId(std::string_view id);
    // The end value is an offset from the start value (position and scale tweens); set it
    // before the tween starts to play.
    Tween& SetRelative(bool relative = true);
    // Called once after the last loop, or on Kill(true); not when the target is destroyed.
    Tween& OnComplete(TweenCallback callback);

    // Stops the tween where it is, or first jumps to its end value and calls its completion.
    void Kill(bool complete = false);
    void Pause();
    void Play();
    bool IsActive() const;
    bool IsPlaying() const;

  private:
    friend class TweenSystem;
    Tween(uint32_t system, uint32_t index, uint32_t generation)
        : system_(system), index_(index), generation_(generation) {}
    TweenSystem* System() const;
    // Runs `edit(system, record)` while the tween is still there.
    template <class F>
    void Edit(F&& edit) const;

    uint32_t system_ = 0;  // serial of the system that made it
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
