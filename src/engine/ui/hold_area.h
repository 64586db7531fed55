#pragma once

#include <vector>

#include "engine/ui/pointer_handler.h"
#include "engine/wired_event.h"

namespace engine {

template <class T>
class TypeBuilder;

// An area that reports a finger going down on it and coming up again (anywhere: lifting a finger
// that slid off the area still ends the hold). Presses count while the widget groups above allow
// interaction; every reported press gets its release, even if interaction was switched off
// meanwhile, so a hold never sticks. Deactivating the area forgets its presses.
class HoldArea : public PointerHandler {
  public:
    WiredEvent onPointerDown;
    WiredEvent onPointerUp;

    bool held() const { return !pressed_.empty(); }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override { pressed_.clear(); }

    static void Describe(TypeBuilder<HoldArea>& t);

  private:
    std::vector<int> pressed_;  // pointer ids
};

}  // namespace engine
