/*
 * Plays the engine's voices through the browser's Web Audio. The constructor opens the context and
 * builds a mixer at its sample rate; Submit hands that mixer the current voices, and the page's
 * processor node pulls samples back through curbside_audio_mix and the static Mix. The two globals
 * link that plain C call to the backend, so one backend has the sound at a time.
 */
#include "app/web/web_audio_backend.h"

#include <emscripten.h>

#include "engine/log.h"

namespace app {
namespace {

// Marks which backend owns the page's audio; its destructor checks this before closing.
WebAudioBackend* current = nullptr;
// Null whenever no mixer is available, and Mix then gives silence.
VoiceMixer* currentMixer = nullptr;

// Opens the context and its processor node; the sample rate, or 0 without Web Audio.
// clang-format off
EM_JS(int, curbside_audio_open, (), {
    const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return 0;
    const ctx = new Context();
    const frames = 2048;
    const node = ctx.createScriptProcessor(frames, 0, 2);
    let buffer = 0;
    node.onaudioprocess = (e) => {
        const out = e.outputBuffer;
        const n = out.length;
        if (!buffer) buffer = _malloc(n * 2 * 4);
        _curbside_audio_mix(buffer, n);
        const samples = HEAPF32.subarray(buffer >> 2, (buffer >> 2) + n * 2);
        const left = out.getChannelData(0), right = out.getChannelData(1);
        for (let i = 0; i < n; ++i) {
            // Splits interleaved stereo into channels: frame 3 is read from samples 6 and 7.
            left[i] = samples[2 * i];
            right[i] = samples[2 * i + 1];
        }
    };
    node.connect(ctx.destination);
    const resume = () => {
        if (ctx.state !== 'running') ctx.resume();
    };
    for (const type of ['touchstart', 'touchend', 'mousedown', 'keydown'])
        window.addEventListener(type, resume, {capture: true, passive: true});
    Module.curbsideAudio = {ctx, node, resume};
    return ctx.sampleRate | 0;
});
// clang-format on

// clang-format off
EM_JS(void, curbside_audio_close, (), {
    const audio = Module.curbsideAudio;
    if (!audio) return;
    audio.node.disconnect();
    audio.node.onaudioprocess = null;
    audio.ctx.close();
    Module.curbsideAudio = null;
});
// clang-format on

}  // namespace

WebAudioBackend::WebAudioBackend() {
    const int rate = curbside_audio_open();
    if (rate <= 0) {
        engine::Log::Warning("No sound: the browser has no Web Audio");
        // Leaves mixer_ null, so the object stays usable and Submit does nothing.
        return;
    }
    mixer_ = std::make_unique<VoiceMixer>(rate, 2);
    current = this;
    currentMixer = mixer_.get();
}

WebAudioBackend::~WebAudioBackend() {
    // A backend that never opened audio, or is no longer the current one, leaves the page's audio
    // alone.
    if (current != this) return;
    // The node is detached before mixer_ is destroyed with the object, so no pull reaches a dead
    // mixer.
    curbside_audio_close();
    current = nullptr;
    currentMixer = nullptr;
}

void WebAudioBackend::Submit(const std::vector<engine::AudioVoice>& voices, double) {
    if (mixer_) mixer_->Update(voices);
}

// `out` must hold two floats per frame, so 2048 frames need 4096.
void WebAudioBackend::Mix(float* out, int frames) {
    if (currentMixer) {
        currentMixer->Mix(out, frames);
    } else {
        for (int i = 0; i < frames * 2; ++i)
            out[i] = 0.f;
    }
}

}  // namespace app

// C linkage and KEEPALIVE keep the function exported under the name the page's script calls.
extern "C" EMSCRIPTEN_KEEPALIVE void curbside_audio_mix(float* out, int frames) {
    app::WebAudioBackend::Mix(out, frames);
}
