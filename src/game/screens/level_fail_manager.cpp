#include "game/screens/level_fail_manager.h"

#include <cmath>
#include <string>

#include "engine/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "game/gameplay/sound_manager.h"

namespace game {

void LevelFailManager::OnEnable() {
    countdown_ = StartRoutine(StartCountdown());
}

void LevelFailManager::OnDisable() {
    StopRoutine(countdown_);
}

engine::Routine LevelFailManager::StartCountdown() {
    float timer = CountdownSeconds;
    // Fresh seconds offer the button again: a revive video that played on past the end of the
    // previous countdown still revived, and the next crash must not show a dead button.
    if (engine::Button* button = continueBtn.get()) button->setInteractable(true);
    if (engine::Image* fill = fillImage.get()) fill->setFillAmount(0.f);
    int lastSecond = static_cast<int>(std::ceil(timer));
    while (timer > 0.f) {
        timer -= static_cast<float>(engine::Time::deltaTime());
        if (engine::Image* fill = fillImage.get())
            fill->setFillAmount(1.f - timer / CountdownSeconds);
        const int second = static_cast<int>(std::ceil(timer));
        if (engine::Text* label = countdownText.get()) label->setText(std::to_string(second));
        if (second < lastSecond) {
            SoundManager::Play(&SoundManager::timeSoundSource);
            lastSecond = second;
        }
        co_await engine::NextFrame{};
    }
    if (engine::Button* button = continueBtn.get()) button->setInteractable(false);
}

void LevelFailManager::Describe(engine::TypeBuilder<LevelFailManager>& t) {
    t.Field("fillImage", &LevelFailManager::fillImage)
        .Field("continueBtn", &LevelFailManager::continueBtn)
        .Field("countdownText", &LevelFailManager::countdownText);
}

}  // namespace game
