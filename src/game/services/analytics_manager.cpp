/*
 * Brings the analytics client up shortly after the scene starts and cleans the event names the
 * game sends through it. Start launches a routine that waits, has the client check its
 * dependencies and, if they are available, goes on to InitializeFirebase, which enables
 * collection, raises the ready signal, sets the static FirebaseInitialized flag and logs a login.
 * The static event calls test that flag first, so whatever they are given before then is dropped,
 * not queued.
 */
#include "game/services/analytics_manager.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/reflection.h"

ENGINE_ENUM_NAMES(game::AnalyticsManager::AnalyticsEnvironment,
                  {"Development", game::AnalyticsManager::AnalyticsEnvironment::Development},
                  {"Release", game::AnalyticsManager::AnalyticsEnvironment::Release});

namespace game {
namespace {

using platform::AnalyticsClient;

// Characters, not bytes: a UTF-8 continuation byte does not start one.
size_t CharacterCount(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // The top two bits are 10 only in a continuation byte: "é" is 0xC3 0xA9, of which 0xC3
        // counts and 0xA9 does not, giving 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

void AnalyticsManager::Awake() {
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void AnalyticsManager::Start() {
    _canTriggerFirebaseEvent = analyticsEnvironment == AnalyticsEnvironment::Release;
    StartRoutine(AssignDelay());
}

engine::Routine AnalyticsManager::AssignDelay() {
    co_await engine::WaitSeconds{0.1};
    AnalyticsClient::DefaultInstance().CheckAndFixDependenciesAsync(
        [self = engine::Ref<AnalyticsManager>(this)](AnalyticsClient::DependencyStatus status) {
            // The check can finish after the component is gone; the Ref then tests false.
            if (!self) return;
            self->_dependencyStatus = status;
            if (status == AnalyticsClient::DependencyStatus::Available) {
                self->InitializeFirebase();
            } else {
                engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                                   AnalyticsClient::DependencyStatusName(status));
            }
        });
}

void AnalyticsManager::InitializeFirebase() {
    AnalyticsClient::DefaultInstance().SetAnalyticsCollectionEnabled(true);
    OnFirebaseInitialized->Raise();
    // Must precede AnalyticsLogin, which returns early while the flag is false.
    FirebaseInitialized = true;
    AnalyticsLogin();
}

void AnalyticsManager::AnalyticsLogin() {
    if (!FirebaseInitialized) return;
    // Goes out in Development too, since _canTriggerFirebaseEvent is not consulted here.
    AnalyticsClient::DefaultInstance().LogEvent(AnalyticsClient::EventLogin);
}

// Edits the caller's string in place, one character for one, so "level-1: win" becomes
// "level_1__win" and its length is unchanged.
bool AnalyticsManager::AcceptEventName(std::string& eventName) {
    for (char& c : eventName) {
        if (c == ' ' || c == '-' || c == ':') {
            engine::Log::Info(std::string("Special character found ") + c);
            c = '_';
        }
    }
    // Exactly 40 characters still pass; 41 are refused.
    if (CharacterCount(eventName) > MaxEventNameLength) {
        engine::Log::Error(
            "Error: Event Name exceed 40 characters, Firebase event will not trigger...");
        return false;
    }
    engine::Log::Info("Firebase Event Triggered : " + eventName);
    return true;
}

void AnalyticsManager::TriggerFirebaseEvent(std::string eventName) {
    if (!FirebaseInitialized || !AcceptEventName(eventName)) return;
    if (_canTriggerFirebaseEvent) {
        AnalyticsClient::DefaultInstance().LogEvent(eventName);
    } else {
        engine::Log::Info("Could not report firebase Event in development environment...");
    }
}

void AnalyticsManager::TriggerFirebaseEvent(std::string eventName,
                                            const std::vector<Parameter>& parameter) {
    if (!FirebaseInitialized || !AcceptEventName(eventName)) return;
    AnalyticsClient::DefaultInstance().LogEvent(eventName, parameter);
}

void AnalyticsManager::Describe(engine::TypeBuilder<AnalyticsManager>& t) {
    t.Field("analyticsEnvironment", &AnalyticsManager::analyticsEnvironment);
}

}  // namespace game
