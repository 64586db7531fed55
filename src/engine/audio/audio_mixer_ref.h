#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioMixer;
class AudioSystem;

// A design-time reference to a mixer asset, optionally to one of its groups:
// "Audio/GameMixer.json" or "Audio/GameMixer.json#Sound". The mixer is the current world's
// instance of that asset, so parameter values set in one world do not leak into the next.
class AudioMixerRef {
  public:
    AudioMixerRef() = default;
    explicit AudioMixerRef(std::string_view reference);

    const std::string& path() const { return path_; }
    const std::string& groupName() const { return group_; }
    bool empty() const { return path_.empty(); }

    // Null when empty, outside a world, or when the asset cannot be loaded (one error line).
    AudioMixer* get() const;
    AudioMixer* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The named group of `mixer`, or its first group when none is named; -1 when not found.
    int GroupIn(const AudioMixer& mixer) const;
    // get() and its GroupIn, looked up once per world: sources ask for them every frame.
    struct Target {
        AudioMixer* mixer = nullptr;
        int group = -1;
    };
    Target target() const;

  private:
    std::string path_;
    std::string group_;
    // The last lookup: the system it was made in and its mixer, which dies with that system (so
    // a new system at the same address is never taken for the old one).
    mutable const AudioSystem* system_ = nullptr;
    mutable std::weak_ptr<AudioMixer> mixer_;
    mutable Target target_;
};

}  // namespace engine
