#include "game/gameplay/player.h"

#include "engine/reflection.h"

namespace game {

void Player::Describe(engine::TypeBuilder<Player>& t) {
    t.Field("checkpointParticle", &Player::checkpointParticle)
        .Field("smokeTrailParticle", &Player::smokeTrailParticle)
        .Field("blastParticle", &Player::blastParticle)
        .Field("winMoneyParticle", &Player::winMoneyParticle)
        .Field("allWheels", &Player::allWheels)
        .Field("wheelRotationSpeedFactor", &Player::wheelRotationSpeedFactor)
        .Op("TriggerSideEffect", &Player::TriggerSideEffect);
}

ENGINE_REGISTER_COMPONENT(Player)

}  // namespace game
