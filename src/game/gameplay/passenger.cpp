#include "game/gameplay/passenger.h"

#include "engine/reflection.h"

namespace game {

void Passenger::Describe(engine::TypeBuilder<Passenger>& t) {
    t.Field("moveSpeed", &Passenger::moveSpeed)
        .Op("MoveTowardsCheckpoint", &Passenger::MoveTowardsCheckpoint);
}

ENGINE_REGISTER_COMPONENT(Passenger)

}  // namespace game
