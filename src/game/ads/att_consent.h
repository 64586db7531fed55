#pragma once

#include "engine/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// The hook for a platform's tracking-authorisation prompt. This platform has none.
class ATTConsent : public engine::Component {
  public:
    void ShowIOSNativeConsent() {}

    static void Describe(engine::TypeBuilder<ATTConsent>& t);
};

}  // namespace game
