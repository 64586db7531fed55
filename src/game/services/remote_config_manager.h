#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/run_static.h"
#include "game/services/signal.h"
#include "platform/remote_config_client.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Fetches and activates the remote values once the analytics service is initialised, retries
// every 60 s of real time while fetching fails, then listens for live updates; announces every
// usable set of values. Lives in the first scene, exactly once, and survives scene loads.
class RemoteConfigManager : public engine::Component {
  public:
    using Client = platform::RemoteConfigClient;

    // Ends once FetchComplete has evaluated the fetch it belongs to; a routine may co_await it.
    class FetchDataTask {
      public:
        bool ready() const { return *done_; }
        void result() const {}

      private:
        friend class RemoteConfigManager;
        std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
    };

    // Stored 1 once values were activated on this device.
    static constexpr std::string_view FirebaseRemoteConfigPref = "FirebaseRemoteConfig";
    static constexpr double RetryDelaySeconds = 60.0;  // real time

    // Raised once per fetch attempt with the client, or with null when nothing could be fetched
    // and no values were ever activated on this device.
    inline static engine::RunStatic<Signal<Client*>> FirebaseRemoteConfigLoadedEvent{
        "RemoteConfigManager.FirebaseRemoteConfigLoadedEvent"};
    // Raised after a live update has been activated.
    inline static engine::RunStatic<Signal<Client*>> FirebaseRemoteConfigUpdatedEvent{
        "RemoteConfigManager.FirebaseRemoteConfigUpdatedEvent"};

    inline static engine::Ref<RemoteConfigManager> Instance;

    // Whether the informational lines are written.
    bool enableRemoteConfigLogs = false;

    // One fetch attempt; returns at once.
    void InitializeRemoteConfig();
    FetchDataTask FetchDataAsync();
    void FetchComplete(const Client::FetchTask& fetchTask);
    void ConfigUpdateListenerEventHandler(Client* sender, const Client::ConfigUpdate& args);
    engine::Routine LoadRemoteConfigAgain();
    void Log(const std::string& log) const;

    // Whether the live update listener is registered.
    bool listening() const { return _updateListener != 0; }

    void Awake() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<RemoteConfigManager>& t);

  private:
    // The continuation of a successful fetch's activation.
    void OnFetchedValuesActivated(const std::string& fetchTime);

    Client* _remoteConfig = nullptr;
    int _analyticsListener = 0;
    int _updateListener = 0;
};

}  // namespace game
