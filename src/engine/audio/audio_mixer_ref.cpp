/*
 * Splits a mixer reference into path and group name, and resolves both through the current world's
 * audio system, keeping the result while that system and its mixer last.
 */
#include "engine/audio/audio_mixer_ref.h"

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/world.h"

namespace engine {

AudioMixerRef::AudioMixerRef(std::string_view reference) {
    // Without a '#' the whole text is the path, since substr accepts npos as a length.
    const size_t hash = reference.find('#');
    path_ = std::string(reference.substr(0, hash));
    if (hash != std::string_view::npos) group_ = std::string(reference.substr(hash + 1));
}

AudioMixer* AudioMixerRef::get() const {
    return target().mixer;
}

AudioMixerRef::Target AudioMixerRef::target() const {
    World* world = World::CurrentOrNull();
    if (path_.empty() || !world) return {};
    AudioSystem& system = world->GetSystem<AudioSystem>();
    // After a failed load mixer_ stays expired, so each call asks again, but the system remembers
    // the failure.
    if (system_ != &system || mixer_.expired()) {
        const std::shared_ptr<AudioMixer>& mixer = system.SharedMixer(path_);
        system_ = &system;
        mixer_ = mixer;
        target_ = {mixer.get(), mixer ? GroupIn(*mixer) : -1};
    }
    return target_;
}

int AudioMixerRef::GroupIn(const AudioMixer& mixer) const {
    if (group_.empty()) return mixer.groups().empty() ? -1 : 0;
    return mixer.FindGroup(group_);
}

}  // namespace engine
