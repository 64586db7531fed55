/*
 * Mixes the playing voices into one interleaved float buffer. Update gives the list of voices and
 * their gains, and Mix moves each voice through its clip and adds it to the output. Both hold the
 * same mutex, so they may be called from different threads, and one waits while the other runs.
 */
#include "app/audio/voice_mixer.h"

#include <algorithm>
#include <cmath>

namespace app {

// Both are kept at 1 or more, as Mix divides by the rate.
VoiceMixer::VoiceMixer(int rate, int channels)
    : rate_(std::max(rate, 1)), channels_(std::max(channels, 1)) {}

// The given list replaces the old one, so a voice missing from it stops.
void VoiceMixer::Update(const std::vector<engine::AudioVoice>& voices) {
    std::lock_guard lock(mutex_);
    std::vector<Playing> next;
    next.reserve(voices.size());
    for (const engine::AudioVoice& v : voices) {
        // Skipping empty clips also keeps Mix from wrapping a position by a length of zero.
        if (!v.clip || v.clip->frames() == 0) continue;
        auto it = std::find_if(playing_.begin(), playing_.end(),
                               [&](const Playing& p) { return p.id == v.id; });
        const float gain = std::clamp(v.gain, 0.f, 10.f);
        if (it != playing_.end()) {
            // A known voice keeps its own place in the clip, and v.position is ignored. Its
            // applied gain stays too, so Mix can glide to the new one.
            it->gain = gain;
            it->loop = v.loop;
            next.push_back(std::move(*it));
        } else {
            // The position turns from seconds into clip frames: 0.5 s at 44100 Hz starts at frame
            // 22050. Both gains are equal, so a new voice starts without a ramp.
            next.push_back({v.id, v.clip, std::max(v.position, 0.0) * v.clip->frequency(), gain,
                            gain, v.loop, false});
        }
    }
    playing_ = std::move(next);
}

size_t VoiceMixer::voiceCount() {
    std::lock_guard lock(mutex_);
    return playing_.size();
}

void VoiceMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels_), 0.f);
    // The gain moves to its new value across the buffer.
    const auto rampFrames = static_cast<float>(frames);
    std::lock_guard lock(mutex_);
    for (Playing& p : playing_) {
        if (p.done) continue;
        const engine::AudioClip& clip = *p.clip;
        const std::vector<float>& samples = clip.samples();
        const int64_t length = clip.frames();
        const int clipChannels = clip.channels();
        // Clip frames per output frame: a 22050 Hz clip at an output rate of 44100 moves by 0.5.
        const double step = static_cast<double>(clip.frequency()) / rate_;
        auto sample = [&](int64_t frame, int channel) {
            // Interpolation reads one frame ahead, which may lie past the end: that is silence, or
            // the start of a loop. A mono clip serves every output channel through the min below.
            if (frame >= length) {
                if (!p.loop) return 0.f;
                frame %= length;
            }
            return samples[static_cast<size_t>(frame * clipChannels +
                                               std::min(channel, clipChannels - 1))];
        };
        for (int i = 0; i < frames; ++i) {
            if (p.frame >= static_cast<double>(length)) {
                if (!p.loop) {
                    p.done = true;
                    break;
                }
                // Keeps the fraction: with 100 frames, 100.5 goes on at 0.5.
                p.frame = std::fmod(p.frame, static_cast<double>(length));
            }
            // Over 4 frames from 0 to 1 this gives 0.25, 0.5, 0.75 and 1, so the last frame
            // reaches the target.
            const float gain =
                p.appliedGain + (p.gain - p.appliedGain) * static_cast<float>(i + 1) / rampFrames;
            const auto at = static_cast<int64_t>(p.frame);
            // At 10.25 the result is 0.75 of frame 10 and 0.25 of frame 11.
            const auto t = static_cast<float>(p.frame - static_cast<double>(at));
            for (int c = 0; c < channels_; ++c) {
                const float s = sample(at, c) * (1.f - t) + sample(at + 1, c) * t;
                out[static_cast<size_t>(i * channels_ + c)] += s * gain;
            }
            p.frame += step;
        }
        p.appliedGain = p.gain;
    }
    // Limited only after all voices are added: two at 0.8 make 1.6, which becomes 1.
    for (int i = 0; i < frames * channels_; ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace app
