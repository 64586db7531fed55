#include "engine/audio/audio_system.h"

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace engine {

AudioSystem::AudioSystem() : backend_(std::make_unique<HeadlessAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend) backend_ = std::move(backend);
}

HeadlessAudioBackend* AudioSystem::headless() {
    return dynamic_cast<HeadlessAudioBackend*>(backend_.get());
}

const std::shared_ptr<AudioMixer>& AudioSystem::SharedMixer(std::string_view path) {
    auto it = mixers_.find(path);
    if (it == mixers_.end()) {
        // A failed load is remembered too, so its error line appears once.
        it =
            mixers_.emplace(std::string(path), AudioMixer::LoadFromFile(Resources::AssetPath(path)))
                .first;
    }
    return it->second;
}

void AudioSystem::SubmitVoices() {
    // The list is rewritten in place: a voice that sounded last frame keeps its clip, with no
    // change to the clip's share count.
    const double now = World::Current().realTime();
    const bool silenced = muted();
    size_t count = 0;
    for (AudioSource* source : sources_.items()) {
        if (count == voices_.size()) voices_.emplace_back();
        if (source->WriteVoice(now, silenced, voices_[count])) ++count;
    }
    voices_.resize(count);
    backend_->Submit(voices_, now);
}

}  // namespace engine
