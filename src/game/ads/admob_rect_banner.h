#pragma once

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// A marker that shows the medium-rectangle banner while the object carrying it is enabled.
// While one is registered, the ad manager's banner show and hide take the rectangle along.
class AdmobRectBanner : public engine::Component {
  public:
    // The widget enabled last; cleared when any widget is disabled.
    inline static engine::Ref<AdmobRectBanner> Instance;

    void OnEnable() override;
    void OnDisable() override;

    void ShowRectBanner();
    void HideRectBanner();

    static void Describe(engine::TypeBuilder<AdmobRectBanner>& t);
};

}  // namespace game
