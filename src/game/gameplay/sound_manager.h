#pragma once

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class AudioSource;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The game scene's sound effects: ten sources, each with its design-time clip, settings and mixer
// group, played directly by the gameplay and screen code at their events.
//
// Design-time fields: one per source below (path of an object with an AudioSource).
// Operations: ButtonClickSound, GameFailSound, GameWinSound.
class SoundManager : public engine::Component {
  public:
    using Source = engine::Ref<engine::AudioSource> SoundManager::*;

    inline static engine::Ref<SoundManager> Instance;

    engine::Ref<engine::AudioSource> btnClickSource;
    engine::Ref<engine::AudioSource> gameFailSource;
    engine::Ref<engine::AudioSource> gameWinSource;
    engine::Ref<engine::AudioSource> brakeSource;
    // The engine loop; may be absent.
    engine::Ref<engine::AudioSource> carContinuousMoveSource;
    engine::Ref<engine::AudioSource> checkPointHitSource;
    engine::Ref<engine::AudioSource> carHitBlastSound;
    engine::Ref<engine::AudioSource> cashPaymentWin;
    engine::Ref<engine::AudioSource> timeSoundSource;
    engine::Ref<engine::AudioSource> passengerSoundSource;

    // The live manager's source, or null when the manager or the source is absent:
    // `SoundManager::Find(&SoundManager::brakeSource)`.
    static engine::AudioSource* Find(Source source);
    // Plays the live manager's source from its start; nothing when either is absent.
    static void Play(Source source);

    // The click, then a rigid haptic tick (heard and felt as the switches allow).
    void ButtonClickSound();
    void GameFailSound();
    void GameWinSound();

    void Awake() override;

    static void Describe(engine::TypeBuilder<SoundManager>& t);
};

}  // namespace game
