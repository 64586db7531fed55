/*
 * Plays the scene's sound effects through one registered manager. Outside callers name a source by
 * pointer to member, which Find resolves on the live instance before Play starts it; the three
 * event methods run on the component itself and use its own references. A missing manager or
 * source results in silence at each of these steps.
 */
#include "game/gameplay/sound_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/reflection.h"
#include "game/feedback/game_sfx_controller.h"
#include "game/gameplay/single_instance.h"

namespace game {
namespace {

void PlayIfSet(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.get()) s->Play();
}

}  // namespace

void SoundManager::Awake() {
    ClaimInstance(Instance, *this);
}

// The pointer to member picks the field at run time, so one lookup serves all the sources.
engine::AudioSource* SoundManager::Find(Source source) {
    SoundManager* manager = Instance.get();
    return manager ? (manager->*source).get() : nullptr;
}

void SoundManager::Play(Source source) {
    if (engine::AudioSource* s = Find(source)) s->Play();
}

// The haptic tick does not depend on the click: with btnClickSource unset, RigidVibration is still
// called.
void SoundManager::ButtonClickSound() {
    PlayIfSet(btnClickSource);
    if (GameSfxController* sfx = GameSfxController::Instance.get()) sfx->RigidVibration();
}

void SoundManager::GameFailSound() {
    PlayIfSet(gameFailSource);
}

void SoundManager::GameWinSound() {
    PlayIfSet(gameWinSource);
}

void SoundManager::Describe(engine::TypeBuilder<SoundManager>& t) {
    t.Field("btnClickSource", &SoundManager::btnClickSource)
        .Field("gameFailSource", &SoundManager::gameFailSource)
        .Field("gameWinSource", &SoundManager::gameWinSource)
        .Field("brakeSource", &SoundManager::brakeSource)
        .Field("carContinuousMoveSource", &SoundManager::carContinuousMoveSource)
        .Field("checkPointHitSource", &SoundManager::checkPointHitSource)
        .Field("carHitBlastSound", &SoundManager::carHitBlastSound)
        .Field("cashPaymentWin", &SoundManager::cashPaymentWin)
        .Field("timeSoundSource", &SoundManager::timeSoundSource)
        .Field("passengerSoundSource", &SoundManager::passengerSoundSource)
        .Op("ButtonClickSound", &SoundManager::ButtonClickSound)
        .Op("GameFailSound", &SoundManager::GameFailSound)
        .Op("GameWinSound", &SoundManager::GameWinSound);
}

}  // namespace game
