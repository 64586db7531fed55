#pragma once

// JSON readers of the audio module's field types, for the .cpp files of components that have
// such fields (next to engine/reflection.h).

#include "engine/audio/asset_ref.h"
#include "engine/audio/audio_mixer_ref.h"
#include "engine/reflection.h"

namespace engine {

// An asset is its path from the assets folder; null clears it.
template <class T>
struct FieldCodec<AssetRef<T>> {
    static bool Read(const Json& j, AssetRef<T>& ref, LoadContext&) {
        if (j.is_null()) {
            ref = AssetRef<T>();
            return true;
        }
        if (!j.is_string()) return false;
        ref = AssetRef<T>(j.get<std::string>());
        return true;
    }
};

// "Audio/GameMixer.json" or "Audio/GameMixer.json#Group"; null clears it.
template <>
struct FieldCodec<AudioMixerRef> {
    static bool Read(const Json& j, AudioMixerRef& ref, LoadContext&) {
        if (j.is_null()) {
            ref = AudioMixerRef();
            return true;
        }
        if (!j.is_string()) return false;
        ref = AudioMixerRef(j.get<std::string>());
        return true;
    }
};

}  // namespace engine
