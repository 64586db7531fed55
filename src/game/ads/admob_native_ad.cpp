/*
 * Registers the widget references and the provider reference with the engine's type builder under
 * their member names; Describe is a static member, so it can reach the private _adsProvider too.
 */
#include "game/ads/admob_native_ad.h"

#include "engine/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/admob_ads_provider.h"

namespace game {

void AdmobNativeAD::Describe(engine::TypeBuilder<AdmobNativeAD>& t) {
    t.Field("adIcon", &AdmobNativeAD::adIcon)
        .Field("adChoices", &AdmobNativeAD::adChoices)
        .Field("adHeadline", &AdmobNativeAD::adHeadline)
        .Field("adCallToAction", &AdmobNativeAD::adCallToAction)
        .Field("adAdvertiser", &AdmobNativeAD::adAdvertiser)
        .Field("_adsProvider", &AdmobNativeAD::_adsProvider);
}

}  // namespace game
