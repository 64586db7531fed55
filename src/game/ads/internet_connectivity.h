#pragma once

#include "engine/component.h"

namespace game {

// The behaviour of the panel that tells the player there is no internet connection: in every
// frame while shown, it hides its own object once the panel is not needed (the ad manager's
// switch is off, or the network is reachable). The ad manager shows it again.
class InternetConnectivity : public engine::Component {
  public:
    void Update() override;
};

}  // namespace game
