/*
 * Keeps the remote values current through a chain of callbacks. The analytics ready signal starts
 * a fetch; FetchComplete then either activates the values, which leads to OnFetchedValuesActivated
 * and the live update listener, or raises the loaded event with what is at hand and schedules
 * another fetch. Callbacks hold the component as an engine::Ref and touch it only while it lives.
 * A stored preference remembers across runs that values were once activated, which decides what a
 * failed fetch announces.
 */
#include "game/services/remote_config_manager.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflection.h"
#include "game/services/analytics_manager.h"

namespace game {

void RemoteConfigManager::Awake() {
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(&gameObject());
    // The signal does not replay for late listeners, so the subscription is made in Awake;
    // AnalyticsManager raises it only after the delay that its Start begins.
    _analyticsListener = AnalyticsManager::OnFirebaseInitialized->Add(
        [self = engine::Ref<RemoteConfigManager>(this)] {
            if (self) self->InitializeRemoteConfig();
        });
}

void RemoteConfigManager::OnDestroy() {
    // Signal ids start at 1, so an id still at 0 removes nothing.
    AnalyticsManager::OnFirebaseInitialized->Remove(_analyticsListener);
    if (_updateListener != 0) Client::DefaultInstance().RemoveConfigUpdateListener(_updateListener);
}

void RemoteConfigManager::InitializeRemoteConfig() {
    Log("Remote Config: Initializing Remote Config...");
    FetchDataAsync();
}

RemoteConfigManager::FetchDataTask RemoteConfigManager::FetchDataAsync() {
    Log("Remote Config: Fetching data...");
    FetchDataTask task;
    Client::DefaultInstance().FetchAsync(0.0,
                                         [self = engine::Ref<RemoteConfigManager>(this),
                                          done = task.done_](const Client::FetchTask& fetchTask) {
                                             // The flag is set after FetchComplete, so whoever
                                             // awaits the task sees the result already evaluated.
                                             // It is set even when the component is gone, so that
                                             // a waiting routine is not left hanging.
                                             if (self) self->FetchComplete(fetchTask);
                                             *done = true;
                                         });
    return task;
}

void RemoteConfigManager::FetchComplete(const Client::FetchTask& fetchTask) {
    if (!fetchTask.isCompleted) {
        engine::Log::Error("Remote Config: Retrieval hasn't finished.");
        return;
    }
    // Set before either outcome is handled, because the activation callback and the update handler
    // both use this pointer.
    _remoteConfig = &Client::DefaultInstance();
    const Client::FetchInfo& info = _remoteConfig->info();
    if (info.lastFetchStatus == Client::LastFetchStatus::Success) {
        _remoteConfig->ActivateAsync([self = engine::Ref<RemoteConfigManager>(this),
                                      fetchTime = _remoteConfig->fetchTimeText()](bool) {
            if (self) self->OnFetchedValuesActivated(fetchTime);
        });
        // On success the loaded event is raised from the activation callback, so the fallback
        // below must not raise it as well.
        return;
    }
    // After a failed fetch on a device that has never activated values the preference reads 0 and
    // listeners get null; once an earlier run has stored 1 they get the client.
    if (engine::Prefs::GetInt(FirebaseRemoteConfigPref, 0) == 1) {
        Log("Remote Config: Data loaded from previous state...");
        FirebaseRemoteConfigLoadedEvent->Raise(_remoteConfig);
    } else {
        Log("Remote Config: Data not loaded or not available yet...");
        FirebaseRemoteConfigLoadedEvent->Raise(nullptr);
    }
    // A retry that fails comes back here, so attempts repeat, each raising the loaded event again,
    // until a fetch succeeds.
    StartRoutine(LoadRemoteConfigAgain());
}

void RemoteConfigManager::OnFetchedValuesActivated(const std::string& fetchTime) {
    Log("Remote Config: Remote data loaded and ready for use. Last fetch time " + fetchTime + ".");
    engine::Prefs::SetInt(FirebaseRemoteConfigPref, 1);
    FirebaseRemoteConfigLoadedEvent->Raise(_remoteConfig);
    // Only the first successful fetch gets here on its own; a later InitializeRemoteConfig from
    // outside must not make every update arrive twice.
    if (_updateListener != 0) return;
    Client* client = &Client::DefaultInstance();
    _updateListener = client->AddConfigUpdateListener(
        [self = engine::Ref<RemoteConfigManager>(this), client](const Client::ConfigUpdate& args) {
            if (self) self->ConfigUpdateListenerEventHandler(client, args);
        });
}

void RemoteConfigManager::ConfigUpdateListenerEventHandler(Client* /*sender*/,
                                                           const Client::ConfigUpdate& args) {
    if (args.error != Client::RemoteConfigError::None) {
        Log(std::string("Remote Config: Error occurred while listening: ") +
            Client::ErrorName(args.error));
        return;
    }
    std::string keys;
    for (const std::string& key : args.updatedKeys) {
        if (!keys.empty()) keys += ", ";
        keys += key;
    }
    Log("Remote Config: Updated keys: " + keys);
    // Listeners are told only after activation. The pointer is set by now, since the update
    // listener is registered only after a successful fetch.
    _remoteConfig->ActivateAsync([self = engine::Ref<RemoteConfigManager>(this)](bool) {
        if (!self) return;
        self->Log("Remote Config: Remote data updated and ready for use...");
        engine::Prefs::SetInt(FirebaseRemoteConfigPref, 1);
        FirebaseRemoteConfigUpdatedEvent->Raise(self->_remoteConfig);
    });
}

engine::Routine RemoteConfigManager::LoadRemoteConfigAgain() {
    co_await engine::WaitRealSeconds{RetryDelaySeconds};
    InitializeRemoteConfig();
}

void RemoteConfigManager::Log(const std::string& log) const {
    if (enableRemoteConfigLogs) engine::Log::Info(log);
}

void RemoteConfigManager::Describe(engine::TypeBuilder<RemoteConfigManager>& t) {
    t.Field("enableRemoteConfigLogs", &RemoteConfigManager::enableRemoteConfigLogs)
        .Op("InitializeRemoteConfig", &RemoteConfigManager::InitializeRemoteConfig);
}

}  // namespace game
