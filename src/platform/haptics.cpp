#include "platform/haptics.h"

#include "engine/runtime.h"
#include "platform/headless_haptics_backend.h"

namespace platform {
namespace {

// The run's backend: a recorder until a front-end sets a device's.
struct RunBackend {
    std::unique_ptr<HapticsBackend> backend = std::make_unique<HeadlessHapticsBackend>();
};

std::unique_ptr<HapticsBackend>& Slot() {
    return engine::Runtime::Current().Get<RunBackend>().backend;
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
