/*
 * Gives the nine banner positions text names and registers the position field for reflection.
 */
#include "game/ads/m_rec_banner.h"

#include "engine/reflection.h"

using Position = game::MRecBanner::RectBannerPosition;
// The table is separate from the enum, so a position added there needs its own entry here too.
ENGINE_ENUM_NAMES(Position, {"TopLeft", Position::TopLeft}, {"TopCenter", Position::TopCenter},
                  {"TopRight", Position::TopRight}, {"Centered", Position::Centered},
                  {"CenterLeft", Position::CenterLeft}, {"CenterRight", Position::CenterRight},
                  {"BottomLeft", Position::BottomLeft}, {"BottomCenter", Position::BottomCenter},
                  {"BottomRight", Position::BottomRight});

namespace game {

void MRecBanner::Describe(engine::TypeBuilder<MRecBanner>& t) {
    t.Field("rectBannerPosition", &MRecBanner::rectBannerPosition);
}

}  // namespace game
