/*
 * Registers the component's one operation by name; on this platform calling it does nothing.
 */
#include "game/ads/att_consent.h"

#include "engine/reflection.h"

namespace game {

void ATTConsent::Describe(engine::TypeBuilder<ATTConsent>& t) {
    t.Op("ShowIOSNativeConsent", &ATTConsent::ShowIOSNativeConsent);
}

}  // namespace game
