#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/run_static.h"
#include "game/services/signal.h"
#include "platform/analytics_client.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Initialises the analytics service once per app start, announces when it is ready and is the
// one place through which the game logs events. Lives in the first scene, exactly once, and
// survives scene loads.
class AnalyticsManager : public engine::Component {
  public:
    enum class AnalyticsEnvironment : int32_t { Development = 0, Release = 1 };
    using Parameter = platform::AnalyticsClient::Parameter;

    // Event names longer than this, after the replacements, are refused.
    static constexpr size_t MaxEventNameLength = 40;

    // Release sends events without parameters to the service; Development only logs them.
    AnalyticsEnvironment analyticsEnvironment = AnalyticsEnvironment::Development;

    inline static engine::Ref<AnalyticsManager> Instance;
    // True once the service is initialised; events are dropped while it is false.
    inline static engine::RunStatic<bool> FirebaseInitialized{false};
    // Raised once, when the service is initialised (FirebaseInitialized still reads false).
    inline static engine::RunStatic<Signal<>> OnFirebaseInitialized{
        "AnalyticsManager.OnFirebaseInitialized"};

    // Logs one event. Spaces, "-" and ":" become "_"; a name longer than 40 characters is refused.
    static void TriggerFirebaseEvent(std::string eventName);
    // The same with parameters; these are sent in Development as well.
    static void TriggerFirebaseEvent(std::string eventName,
                                     const std::vector<Parameter>& parameter);
    // Logs the service's predefined login event.
    static void AnalyticsLogin();

    void InitializeFirebase();
    engine::Routine AssignDelay();

    platform::AnalyticsClient::DependencyStatus dependencyStatus() const {
        return _dependencyStatus;
    }

    void Awake() override;
    void Start() override;

    static void Describe(engine::TypeBuilder<AnalyticsManager>& t);

  private:
    // Applies the name rules and logs the accepted name; false, after the error line, when the
    // name is refused.
    static bool AcceptEventName(std::string& eventName);

    platform::AnalyticsClient::DependencyStatus _dependencyStatus =
        platform::AnalyticsClient::DependencyStatus::UnavailableOther;
    inline static engine::RunStatic<bool> _canTriggerFirebaseEvent{false};
};

}  // namespace game
