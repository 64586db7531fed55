/*
 * Checks how WAV bytes become an AudioClip, using files built in memory by small helpers that
 * nest: number fields go into chunks, and chunks into a RIFF file. FromWav is given such bytes
 * directly, both sound and damaged, while LoadFromFile reads them back from a temporary folder.
 * The last test loads the game's own clips through Resources and checks their format, size and
 * caching.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

using engine::AudioClip;
using namespace std::string_literals;

namespace {

// Low byte first, as WAV stores its numbers: 22050 is 0x5622 and becomes the bytes 22 56. Bits
// above the low 16 are dropped.
std::string U16(uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)};
}
std::string U32(uint32_t v) {
    return U16(v & 0xffff) + U16(v >> 16);
}

std::string Chunk(const std::string& id, const std::string& body) {
    // The size field holds the body's length without the padding: "abc" is stored with size 3 but
    // takes 4 bytes, so the next chunk starts at an even offset.
    std::string c = id + U32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() % 2) c += '\0';
    return c;
}

std::string Fmt(uint32_t format, uint32_t channels, uint32_t rate, uint32_t bits) {
    // Bytes in one frame, that is one sample for each channel: 2 channels of 16 bits give 4, and
    // at 44100 Hz a byte rate of 176400.
    const uint32_t block = channels * bits / 8;
    return Chunk("fmt ", U16(format) + U16(channels) + U32(rate) + U32(rate * block) + U16(block) +
                             U16(bits));
}

std::string Riff(const std::string& chunks) {
    // The size counts what follows it, so the 4 bytes of "WAVE" are added to the chunks.
    return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string Samples16(const std::vector<int16_t>& v) {
    std::string s;
    for (int16_t x : v)
        s += U16(static_cast<uint16_t>(x));
    return s;
}

class AudioClipTest : public ::testing::Test {
  protected:
    test::FreshRun run_{{}};
};

TEST_F(AudioClipTest, DecodesPcmLayouts) {
    struct Case {
        const char* what;
        std::string file;
        int channels, frequency;
        std::vector<float> samples;
    };
    const std::string data16 = Samples16({0, 16384, -32768, 32767});
    // 16-bit samples are divided by 32768, so 16384 reads 0.5 and 32767 just under 1. 8-bit
    // samples are unsigned around 128: 0xc0 is 192, and (192 - 128) / 128 gives 0.5. That body
    // needs the s suffix, because its zero byte would end a plain C string.
    const Case cases[] = {
        {"16-bit mono",
         Riff(Fmt(1, 1, 22050, 16) + Chunk("data", data16)),
         1,
         22050,
         {0.f, 0.5f, -1.f, 32767.f / 32768.f}},
        {"16-bit stereo",
         Riff(Fmt(1, 2, 44100, 16) + Chunk("data", data16)),
         2,
         44100,
         {0.f, 0.5f, -1.f, 32767.f / 32768.f}},
        {"8-bit mono, unsigned",
         Riff(Fmt(1, 1, 8000, 8) + Chunk("data", "\x80\x00\xc0"s)),
         1,
         8000,
         {0.f, -1.f, 0.5f}},
        {"odd-sized chunk before the data is padded",
         Riff(Fmt(1, 1, 22050, 16) + Chunk("LIST", "abc") + Chunk("data", data16)),
         1,
         22050,
         {0.f, 0.5f, -1.f, 32767.f / 32768.f}},
        {"a partial last frame is dropped",
         Riff(Fmt(1, 2, 22050, 16) + Chunk("data", Samples16({100, 200, 300}))),
         2,
         22050,
         {100.f / 32768.f, 200.f / 32768.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = AudioClip::FromWav(c.file, "Test", "test.wav");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_EQ(clip->samples(), c.samples);
        // Length counts frames, not samples: the stereo case has 4 samples in 2 channels, so it
        // lasts 2 / 44100 s.
        EXPECT_DOUBLE_EQ(
            clip->length(),
            static_cast<double>(c.samples.size() / static_cast<size_t>(c.channels)) / c.frequency);
    }
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(AudioClipTest, RejectsDamagedFilesWithAnErrorLine) {
    // This file is 52 bytes: 12 of RIFF header, 24 of format chunk, 8 of data header and 8 of
    // samples. Cutting 3 bytes therefore ends inside the samples, and keeping 30 ends inside the
    // format body, which spans bytes 20 to 35.
    const std::string good = Riff(Fmt(1, 1, 22050, 16) + Chunk("data", Samples16({1, 2, 3, 4})));
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "no RIFF/WAVE header"},
        {"not a WAV file", "RIFF\x04\0\0\0AVI LIST"s, "no RIFF/WAVE header"},
        {"truncated in the samples", good.substr(0, good.size() - 3), "truncated"},
        {"truncated in the format", good.substr(0, 30), "truncated"},
        {"float samples", Riff(Fmt(3, 1, 22050, 32) + Chunk("data", "12345678")), "not PCM"},
        {"24-bit samples", Riff(Fmt(1, 1, 22050, 24) + Chunk("data", "123456")), "24-bit"},
        {"six channels", Riff(Fmt(1, 6, 22050, 16) + Chunk("data", "12")), "6 channels"},
        {"no sample rate", Riff(Fmt(1, 1, 0, 16) + Chunk("data", "12")), "sample rate 0"},
        {"no format chunk", Riff(Chunk("data", "12")), "data before the format"},
        {"no data chunk", Riff(Fmt(1, 1, 22050, 16)), "no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing for each case makes the count of one error, and the text searched below, belong
        // to this case alone.
        engine::Log::ClearCaptured();
        EXPECT_EQ(AudioClip::FromWav(c.file, "Bad", "Audio/Bad.wav"), nullptr);
        ASSERT_EQ(engine::Log::ErrorCount(), 1);
        EXPECT_TRUE(engine::Log::Contains("Audio clip 'Audio/Bad.wav' is not a playable WAV file"));
        EXPECT_TRUE(engine::Log::Contains(c.reason)) << engine::Log::Captured().back().text;
    }
}

TEST_F(AudioClipTest, LoadsFromFileNamedAfterItsStem) {
    test::TempFolder folder;
    const auto file = folder.path() / "Horn.wav";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the clip is loaded.
    std::ofstream(file, std::ios::binary)
        << Riff(Fmt(1, 1, 100, 16) + Chunk("data", Samples16(std::vector<int16_t>(50, 7))));
    auto clip = AudioClip::LoadFromFile(file);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Horn");
    // 50 samples at 100 Hz last half a second.
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);

    EXPECT_EQ(AudioClip::LoadFromFile(folder.path() / "Missing.wav"), nullptr);
    EXPECT_TRUE(engine::Log::Contains("Missing.wav' could not be read"));
}

// The game's clips, as generated by tools/make_sounds.py and loaded by resource path.
TEST_F(AudioClipTest, GameClipsAreSmallMono22kHz) {
    for (const char* name :
         {"ButtonClick", "GameFail", "GameWin", "Brake", "EngineLoop", "CheckPointHit",
          "CarHitBlast", "CashPayment", "TimeTick", "Passenger"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("Audio/") + name + ".wav";
        auto clip = engine::Resources::LoadAsset<AudioClip>(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_GT(clip->length(), 0.04);
        EXPECT_LE(std::filesystem::file_size(engine::Resources::AssetPath(path)), 50u * 1024u);
        // Compares pointers, not contents: a second load must hand back the same clip object.
        EXPECT_EQ(engine::Resources::LoadAsset<AudioClip>(path), clip) << "cached";
    }
}

}  // namespace
