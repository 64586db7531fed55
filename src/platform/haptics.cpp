#include "platform/haptics.h"

#include "platform/headless_haptics_backend.h"

namespace platform {
namespace {

std::unique_ptr<HapticsBackend>& Slot() {
    static std::unique_ptr<HapticsBackend> backend = std::make_unique<HeadlessHapticsBackend>();
    return backend;
}

}  // namespace

void Haptics::Play(HapticPreset preset) {
    Slot()->Play(preset);
}

HapticsBackend& Haptics::Backend() {
    return *Slot();
}

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    Slot() = backend ? std::move(backend) : std::make_unique<HeadlessHapticsBackend>();
}

}  // namespace platform
