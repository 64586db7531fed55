#pragma once

#include "engine/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// An update button's handler: opens this application's page in the platform's store.
class GameUpdate : public engine::Component {
  public:
    void OnUpdateButtonPressed();

    static void Describe(engine::TypeBuilder<GameUpdate>& t);
};

}  // namespace game
