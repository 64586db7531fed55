/*
 * Builds a market link from the running application's own identifier and hands it to the
 * application object to open.
 */
#include "game/ads/game_update.h"

#include "engine/app.h"
#include "engine/reflection.h"

namespace game {

void GameUpdate::Describe(engine::TypeBuilder<GameUpdate>& t) {
    t.Op("OnUpdateButtonPressed", &GameUpdate::OnUpdateButtonPressed);
}

void GameUpdate::OnUpdateButtonPressed() {
    engine::App::Get().OpenURL("market://details?id=" + engine::App::Get().applicationIdentifier());
}

}  // namespace game
