#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/pointer_router.h"
#include "engine/net/http.h"

namespace engine {
class GameObject;
class Slider;
class World;
}  // namespace engine

namespace app {

class AppSession;
class ReplayRecorder;

// The one way a host's input reaches the game: frames with their time, pointers, focus, the
// screen size, network reachability, the HTTP completions and the player's answers to the
// simulated full-screen ads and consent form. The desktop window, the browser page, the script
// driver and the autoplay bot all deliver through it, so a recording taps it here and misses
// nothing; a replay hands the recorded entries back through Apply.
class HostInput {
  public:
    enum class AdAnswer { Close, Reward, Click, Fail };
    enum class Touch { Press, Release, Click };

    // The answer by its name in a recording and in the driver's `ad` (close, reward, click, fail).
    static std::optional<AdAnswer> AdAnswerNamed(std::string_view name);

    explicit HostInput(AppSession& session) : session_(session) { tap_.input = this; }
    ~HostInput();
    HostInput(const HostInput&) = delete;
    HostInput& operator=(const HostInput&) = delete;

    // Entries go to `recorder` from now on (null: none); the recorder outlives this or is unset.
    // The HTTP completions the game gets meanwhile are recorded too, as they reach it.
    void SetRecorder(ReplayRecorder* recorder);
    AppSession& session() { return session_; }
    engine::World& world();
    // Frames delivered so far: what a recorded entry's frame counts.
    long frame() const { return frame_; }

    // One frame of `dt` seconds; Step runs frames of the session's fixed frame time.
    void Frame(double dt);
    void Step(long frames = 1);

    // A window host's mouse or finger in screen pixels. A press over the simulated ads or the
    // consent form goes to them; otherwise the widgets get it, and that pointer's moves and
    // release, in the next frame's input phase.
    void PointerPress(int id, const glm::vec2& p);
    void PointerMove(int id, const glm::vec2& p);
    void PointerRelease(int id, const glm::vec2& p);
    // A finger's id for the game from the host's own (the mouse is 0).
    int FingerId(int64_t finger) { return pointers_.FingerId(finger); }
    void ForgetFinger(int64_t finger) { pointers_.ForgetFinger(finger); }

    // A headless finger on the middle of `widget`, delivered at once (UISystem::Press and its
    // kin); false when it did not reach the widget (a warning says why).
    bool TouchWidget(engine::GameObject& widget, Touch touch, int pointerId = 0);
    // A slider dragged to `value` (a headless player's shortcut for the drag).
    void Slide(engine::Slider& slider, float value);

    void Focus(bool focused);
    void ScreenSize(int width, int height);
    void Reachability(bool online);
    // False when no full-screen ad (or no consent form) is shown.
    bool AnswerAd(AdAnswer answer);
    bool AnswerConsent(bool accept);

    // A script driver's command that is not input (call, pref set, remote set, restart): kept
    // as its text, for a replay to run again through a driver.
    void RecordCommand(std::string_view line);
    // Keeps the state's hash at this point of a recording (nothing without a recorder).
    void Checkpoint();

    // Delivers one recorded input entry. False, with `error` set, for an entry it does not take
    // (frame times, commands and checkpoints are the replay's own).
    bool Apply(const nlohmann::json& entry, std::string& error);

    // Frames between the checkpoints a recording keeps on its own.
    static constexpr long kCheckpointEvery = 300;

  private:
    // Keeps each HTTP completion in the frame it reaches the game: the network decides when.
    struct CompletionTap final : engine::HttpTap {
        HostInput* input = nullptr;
        void Delivered(std::string_view what, const engine::HttpResponse& response) override;
    };

    void Record(nlohmann::json entry);
    // A screen size the host set on the app directly (a script's view) is recorded before the
    // entry that may depend on it.
    void NoteScreenSize();
    void Pointer(std::string_view phase, int id, const glm::vec2& p);

    AppSession& session_;
    ReplayRecorder* recorder_ = nullptr;
    CompletionTap tap_;
    PointerRouter pointers_;
    long frame_ = 0;
    glm::ivec2 recordedScreen_{0};
};

}  // namespace app
