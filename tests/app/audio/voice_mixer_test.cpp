/*
 * Checks VoiceMixer by feeding it synthetic clips and reading the mixed samples. Update hands over
 * the full set of voices for a frame and Mix renders the next buffer. Constant clips make a
 * sample's expected value simple arithmetic on level and gain.
 */
#include "app/audio/voice_mixer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::AudioClip;
using engine::AudioVoice;

std::shared_ptr<const AudioClip> Constant(float value, int frames, int rate = 48000,
                                          int channels = 1) {
    return std::make_shared<AudioClip>(
        "Tone", channels, rate, std::vector<float>(static_cast<size_t>(frames * channels), value));
}

AudioVoice Voice(uint64_t id, std::shared_ptr<const AudioClip> clip, float gain,
                 bool loop = false) {
    AudioVoice v;
    v.id = id;
    v.clip = std::move(clip);
    v.gain = gain;
    v.loop = loop;
    return v;
}

std::vector<float> Mix(app::VoiceMixer& mixer, int frames) {
    // Filled with -7, which no test expects, so samples that the mixer fails to write show up,
    // silence included.
    std::vector<float> out(static_cast<size_t>(frames * mixer.channels()), -7.f);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(VoiceMixer, MonoClipReachesBothChannelsAtItsGain) {
    app::VoiceMixer mixer(48000, 2);
    mixer.Update({Voice(1, Constant(0.5f, 1000), 0.5f)});
    const auto out = Mix(mixer, 64);
    for (float s : out)
        EXPECT_FLOAT_EQ(s, 0.25f);
}

TEST(VoiceMixer, OneShotEndsWithItsClipAndLoopWraps) {
    app::VoiceMixer mixer(48000, 1);
    mixer.Update({Voice(1, Constant(0.5f, 100), 1.f), Voice(2, Constant(0.25f, 100), 1.f, true)});
    const auto out = Mix(mixer, 300);
    // At frame 50 both voices sound: 0.5 + 0.25. By frame 250 the one-shot is over and the loop is
    // in its third pass.
    EXPECT_FLOAT_EQ(out[50], 0.75f);
    EXPECT_FLOAT_EQ(out[250], 0.25f);  // only the loop sounds on
}

TEST(VoiceMixer, SlowerClipIsStretchedToTheOutputRate) {
    app::VoiceMixer mixer(48000, 1);
    mixer.Update({Voice(1, Constant(0.5f, 100, 24000), 1.f)});
    const auto out = Mix(mixer, 400);
    // 100 frames at 24000 Hz last 200 output frames at 48000 Hz, so frame 190 still sounds and 210
    // is past the end.
    EXPECT_FLOAT_EQ(out[190], 0.5f);
    EXPECT_FLOAT_EQ(out[210], 0.f);
}

TEST(VoiceMixer, VoiceMissingFromTheFrameStops) {
    app::VoiceMixer mixer(48000, 1);
    mixer.Update({Voice(1, Constant(0.5f, 48000), 1.f)});
    Mix(mixer, 32);
    mixer.Update({});
    for (float s : Mix(mixer, 32))
        EXPECT_EQ(s, 0.f);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(VoiceMixer, GainChangeRampsOverOneBufferAndKeepsThePosition) {
    app::VoiceMixer mixer(48000, 1);
    auto clip = Constant(1.f, 48000);
    mixer.Update({Voice(1, clip, 1.f)});
    Mix(mixer, 10);
    mixer.Update({Voice(1, clip, 0.f)});  // same voice: muted by its mixer group
    const auto out = Mix(mixer, 100);
    // The clip is a constant 1, so the output shows the gain itself: close to 1 at first, about
    // half midway and 0 on the last frame.
    EXPECT_GT(out[0], 0.9f);
    EXPECT_LT(out[50], 0.6f);
    EXPECT_FLOAT_EQ(out[99], 0.f);
}

TEST(VoiceMixer, StartsAVoiceWhereTheGameSaysItIs) {
    app::VoiceMixer mixer(1000, 1);
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 1000.f;
    AudioVoice v = Voice(1, std::make_shared<AudioClip>("Ramp", 1, 1000, ramp), 1.f);
    // Half a second at 1000 Hz is frame 500, where the ramp holds 0.5.
    v.position = 0.5;  // seconds
    mixer.Update({v});
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.5f, 1e-3f);
}

TEST(VoiceMixer, LoudSumIsClipped) {
    app::VoiceMixer mixer(48000, 1);
    // The sum is 0.8 + 0.8 = 1.6, limited to 1. The third voice has zero gain and must not pull it
    // down to 0.6.
    mixer.Update({Voice(1, Constant(0.8f, 100), 1.f), Voice(2, Constant(0.8f, 100), 1.f),
                  Voice(3, Constant(-1.f, 100, 48000), 0.f)});
    EXPECT_FLOAT_EQ(Mix(mixer, 10)[5], 1.f);
}

}  // namespace
