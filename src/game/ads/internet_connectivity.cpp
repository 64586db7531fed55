/*
 * Checks each frame whether the no-connection panel is still needed, and hides it when it is not.
 */
#include "game/ads/internet_connectivity.h"

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/reflection.h"
#include "game/ads/ads_manager.h"

namespace game {

void InternetConnectivity::Update() {
    const AdsManager* manager = AdsManager::Instance.get();
    const bool needed =
        manager && manager->internetConnectivityState && !engine::App::Get().online();
    // A missing ad manager also counts as not needed.
    if (!needed) gameObject().SetActive(false);
}

}  // namespace game
