#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "game/gameplay/sound_manager.h"

namespace test {

// A sound source named `name` under the sound manager, idle until played, whose clip is `seconds`
// of silence at 8 kHz: tests read whether it plays, not what it sounds like.
inline engine::AudioSource* AddSilentSound(game::SoundManager& sounds, const std::string& name,
                                           double seconds) {
    constexpr int kRate = 8000;
    auto* source =
        engine::GameObject::Create(name, &sounds.transform())->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = engine::AssetRef<engine::AudioClip>(std::make_shared<engine::AudioClip>(
        name, 1, kRate, std::vector<float>(static_cast<size_t>(std::lround(seconds * kRate)))));
    return source;
}

}  // namespace test
