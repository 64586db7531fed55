#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Design-time data of a medium-rectangle banner slot. Nothing reads it: the ad manager's
// rectangle-banner placement is what places the banner.
class MRecBanner : public engine::Component {
  public:
    enum class RectBannerPosition : int32_t {
        TopLeft = 0,
        TopCenter = 1,
        TopRight = 2,
        Centered = 3,
        CenterLeft = 4,
        CenterRight = 5,
        BottomLeft = 6,
        BottomCenter = 7,
        BottomRight = 8
    };

    // Never set.
    inline static engine::Ref<MRecBanner> Instance;

    RectBannerPosition rectBannerPosition = RectBannerPosition::TopCenter;

    static void Describe(engine::TypeBuilder<MRecBanner>& t);
};

}  // namespace game
