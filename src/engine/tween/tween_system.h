#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_callback.h"
#include "engine/tween/tween_property.h"

namespace engine {

class Transform;

// Runs the world's tweens in the Animate phase, on game time. Tweens live in a pool of records
// reused through a free list, so starting one allocates nothing once the pool has grown to the
// game's peak. Every tween names an owner whose death ends it quietly: no final value, no
// completion callback. Properties are passed by address and must outlive their tweens (statics).
class TweenSystem {
  public:
    static constexpr size_t kInitialCapacity = 1024;

    TweenSystem();

    // Tweens `target`'s property from its value at the start to `to`.
    Tween To(Ref<Object> owner, void* target, const TweenProperty<float>* property, float to,
             float duration);
    Tween To(Ref<Object> owner, void* target, const TweenProperty<glm::vec3>* property,
             const glm::vec3& to, float duration);
    // A transform's local position or scale, written directly rather than through a property:
    // the game's most common tweens.
    enum class TransformPart : uint8_t { LocalPosition, LocalScale };
    Tween To(Ref<Object> owner, Transform& target, TransformPart part, const glm::vec3& to,
             float duration);
    // Turns by Euler angles in degrees about the target's own axes, the whole way: 720 about y
    // turns twice, where a shortest-path tween would not move at all.
    Tween RotateBy(Ref<Object> owner, void* target, const TweenProperty<glm::quat>* property,
                   const glm::vec3& eulerDegrees, float duration);
    // Swings the rotation towards `eulerDegrees` and back, `vibrato` times with a decaying
    // amplitude, and ends where it began. Elasticity 0 never swings past the start; 1 swings past
    // it as far as towards the punch.
    Tween Punch(Ref<Object> owner, void* target, const TweenProperty<glm::quat>* property,
                const glm::vec3& eulerDegrees, float duration, int vibrato, float elasticity);

    // Kills every tween with this id; returns how many.
    int KillById(std::string_view id, bool complete = false);
    int ActiveCount() const { return active_; }

    void Animate();

  private:
    friend class Tween;

    enum class Kind : uint8_t { Float, Vec3, LocalPosition, LocalScale, RotateBy, Punch };

    // What the frame walk reads, densely (56 bytes at most): the owner, the target and
    // the values, with the flags in one byte, so that a running tween passes one test.
    enum State : uint8_t {
        kAlive = 1,
        kFresh = 2,  // started during this frame's walk: waits for the next frame
        kPaused = 4,
        kStarted = 8,
    };
    struct Record {
        ObjectId owner;
        void* target = nullptr;
        glm::vec3 from{0.f};  // Float: x only; unused by rotations
        glm::vec3 to{0.f};    // Float: x only; rotations: the added angles or the punch
        float elapsed = 0;    // in the current loop; negative while the delay runs
        float duration = 0;
        Kind kind = Kind::Float;
        Ease ease = kDefaultEase;
        uint8_t state = 0;
        bool backwards = false;  // a yo-yo's return run
        bool relative = false;
        bool Is(State bit) const { return (state & bit) != 0; }
        void Set(State bit, bool on) {
            state = static_cast<uint8_t>(on ? state | bit : state & ~bit);
        }
    };
    static_assert(sizeof(Record) <= 56);
    // The rest, touched when tweens start, loop, end or are found by handle or id, and by the
    // kinds that go through a property.
    struct Extra {
        const void* property = nullptr;  // TweenProperty of the kind's value type; none for parts
        uint32_t generation = 1;
        uint32_t id = 0;        // interned; 0 is none
        int32_t loopsLeft = 0;  // after the current one; negative: endless
        LoopType loopType = LoopType::Restart;
        int32_t vibrato = 0;
        float elasticity = 0;
        glm::quat start{1.f, 0.f, 0.f, 0.f};  // rotations
        TweenCallback onComplete;
    };

    // The record behind a handle, or null once that tween is gone.
    Record* Find(const Tween& handle);
    uint32_t InternId(std::string_view id);
    Tween Start(Kind kind, Ref<Object> owner, void* target, const void* property, float duration);
    void Capture(Record& r, Extra& x) const;
    // Progress through the current loop, in [0, 1].
    static float Progress(const Record& r);
    // Writes the value at progress u. A transform's position or scale is written in the walk;
    // the kinds that go through a property take the call.
    [[gnu::always_inline]] inline void Apply(const Record& r, uint32_t index, float u) const;
    [[gnu::noinline]] void ApplyProperty(const Record& r, uint32_t index, float eased) const;
    // A loop has run out: starts the next ones or ends. True when the tween has finished.
    static bool Wrap(Record& r, Extra& x);
    // Sets the last loop's end, as a completed tween leaves it.
    static void SetToEnd(Record& r, Extra& x);
    // Frees the record; returns its completion callback.
    TweenCallback Release(uint32_t index);
    void Kill(uint32_t index, bool complete);
    static void Complete(TweenCallback& onComplete);

    uint32_t serial_;
    std::vector<Record> records_;
    std::vector<Extra> extras_;  // by record index
    std::vector<uint32_t> free_;
    std::vector<uint32_t> fresh_;
    std::vector<uint32_t> scratch_;
    std::map<std::string, uint32_t, std::less<>> ids_;
    bool animating_ = false;
    int active_ = 0;
};

}  // namespace engine
