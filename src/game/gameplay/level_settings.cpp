/*
 * Registers the three fields of the tuning record under the names that its design-time data uses.
 */
#include "game/gameplay/level_settings.h"

#include "engine/reflection.h"

namespace game {

void LevelSettings::Describe(engine::TypeBuilder<LevelSettings>& t) {
    t.Field("transitionDuration", &LevelSettings::transitionDuration)
        .Field("easeIn", &LevelSettings::easeIn)
        .Field("easeOut", &LevelSettings::easeOut);
}

}  // namespace game
