#pragma once

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Image;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class AdMobAdsProvider;

// The widgets a native ad would fill. No native ad is requested, so nothing fills them.
class AdmobNativeAD : public engine::Component {
  public:
    engine::Ref<engine::Image> adIcon;
    engine::Ref<engine::Image> adChoices;
    engine::Ref<engine::Text> adHeadline;
    engine::Ref<engine::Text> adCallToAction;
    engine::Ref<engine::Text> adAdvertiser;

    static void Describe(engine::TypeBuilder<AdmobNativeAD>& t);

  private:
    // The provider that would fill it.
    engine::Ref<AdMobAdsProvider> _adsProvider;
};

}  // namespace game
