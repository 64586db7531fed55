/*
 * Checks the mixer from JSON text to the gain a source would get. Parse builds groups and
 * parameters, a group's level is the sum in decibels of its own volume, its parameter and its
 * parents' levels, and DecibelsToGain turns that into a factor. Damaged or extreme input is tried
 * at the same entry points. The last test goes through AudioMixerRef, which finds the mixer
 * belonging to the current world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_mixer_ref.h"
#include "engine/audio/audio_system.h"
#include "engine/log.h"
#include "engine/world.h"

using engine::AudioMixer;

namespace {

class AudioMixerTest : public ::testing::Test {
  protected:
    // The captured log is shared between tests, so it is emptied first; otherwise the Contains and
    // ErrorCount checks could be met by an earlier test's messages.
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
    }
};

TEST_F(AudioMixerTest, DecibelsToGain) {
    // The gain is 10^(dB / 20): -20 dB gives 0.1 and -6 dB gives 10^-0.3, about 0.501. The
    // tolerance is set per row because a fixed one of 1e-3 would accept zero for the -80 dB gain
    // of 1e-4.
    const struct {
        float decibels, gain, tolerance;
    } cases[] = {
        {0.f, 1.f, 1e-6f},     {-80.f, 1e-4f, 1e-9f}, {-20.f, 0.1f, 1e-6f},
        {-6.f, 0.501f, 1e-3f}, {6.f, 1.995f, 1e-3f},  {20.f, 10.f, 1e-4f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(AudioMixer::DecibelsToGain(c.decibels), c.gain, c.tolerance) << c.decibels;
    }
}

// Parents are listed before their children, as Parse requires. Levels add up on the way down:
// Sound is -6 - 10 = -16 dB, Ui is -16 - 3 = -19 dB, and Music is -6 + 0 = -6 dB.
constexpr const char* kMixer = R"({
  "groups": [
    {"name": "Master", "volume": -6},
    {"name": "Sound", "parent": "Master", "volumeParameter": "Sound"},
    {"name": "Ui", "parent": "Sound", "volume": -3},
    {"name": "Music", "parent": "Master", "volumeParameter": "Music"}
  ],
  "parameters": {"Music": 0, "Sound": -10}
})";

TEST_F(AudioMixerTest, GroupsAttenuateThroughTheirParents) {
    auto mixer = AudioMixer::Parse(kMixer, "test");
    ASSERT_NE(mixer, nullptr);
    const int master = mixer->FindGroup("Master"), sound = mixer->FindGroup("Sound"),
              ui = mixer->FindGroup("Ui"), music = mixer->FindGroup("Music");
    EXPECT_EQ(mixer->FindGroup("Voices"), -1);
    EXPECT_FLOAT_EQ(mixer->GroupDecibels(master), -6.f);
    EXPECT_FLOAT_EQ(mixer->GroupDecibels(sound), -16.f);
    EXPECT_FLOAT_EQ(mixer->GroupDecibels(ui), -19.f);
    EXPECT_FLOAT_EQ(mixer->GroupDecibels(music), -6.f);

    // A parameter reaches its group and every group below it, and nothing else.
    ASSERT_TRUE(mixer->SetFloat("Sound", -80.f));
    EXPECT_EQ(mixer->GetFloat("Sound"), -80.f);
    // Ui is now at -6 - 80 - 3 = -89 dB. The lower limit of -80 applies to the parameter, not to
    // the sum.
    EXPECT_NEAR(mixer->GroupGain(ui), AudioMixer::DecibelsToGain(-89.f), 1e-9f);
    EXPECT_FLOAT_EQ(mixer->GroupDecibels(music), -6.f);
    // Master is a group but not a parameter, and SetFloat looks up parameters only.
    EXPECT_FALSE(mixer->SetFloat("Master", 0.f));
    EXPECT_TRUE(engine::Log::Contains("has no exposed parameter 'Master'"));
}

TEST_F(AudioMixerTest, ParameterValuesAreKeptInRange) {
    auto mixer = AudioMixer::Parse(kMixer, "test");
    ASSERT_NE(mixer, nullptr);
    // Values outside -80 to 20 dB are moved to the nearer limit, and SetFloat still returns true.
    // The row order matters: the last one leaves 6 dB for the check after the loop.
    const struct {
        float set, read;
    } cases[] = {{-20.f, -20.f}, {-200.f, -80.f}, {45.f, 20.f}, {6.f, 6.f}};
    for (const auto& c : cases) {
        EXPECT_TRUE(mixer->SetFloat("Music", c.set));
        EXPECT_EQ(mixer->GetFloat("Music"), c.read) << c.set;
    }
    EXPECT_FALSE(mixer->SetFloat("Music", std::nanf("")));
    EXPECT_EQ(mixer->GetFloat("Music"), 6.f) << "a value that is not a number changes nothing";
    // An undeclared name reads as no value, which keeps it apart from a parameter that stands at 0
    // dB.
    EXPECT_EQ(mixer->GetFloat("Volume"), std::nullopt);
}

TEST_F(AudioMixerTest, DamagedAssetsGiveAnErrorAndSafeDefaults) {
    // Each text leaves no usable group: no JSON, an array at the top, an empty list, a single
    // group without a name, and groups given as an object instead of an array.
    for (const char* text : {"", "[1, 2]", R"({"groups": []})", R"({"groups": [{"volume": 3}]})",
                             R"({"groups": {"Master": {}}})"}) {
        engine::Log::ClearCaptured();
        EXPECT_EQ(AudioMixer::Parse(text, "bad"), nullptr) << text;
        EXPECT_GE(engine::Log::ErrorCount(), 1) << text;
    }

    // A group whose parent is missing or comes later plays as a root; an undeclared parameter
    // starts at 0 dB; a group without a name is left out.
    engine::Log::ClearCaptured();
    auto mixer = AudioMixer::Parse(R"({
      "groups": [{"name": "A", "parent": "B", "volume": -3}, {"name": "B", "volume": -5},
                 {"parent": "B"}, {"name": "C", "parent": "B", "volumeParameter": "Fx"},
                 {"name": "A"}],
      "parameters": {"Bad": "loud"}})",
                                   "partial");
    ASSERT_NE(mixer, nullptr);
    // Of five entries, A, B and C remain: the nameless one and the second A are dropped. The first
    // A keeps its volume of -3.
    ASSERT_EQ(mixer->groups().size(), 3u);
    // B comes after A in the list, so its -5 dB is not added; with the link in place A would read
    // -8.
    EXPECT_FLOAT_EQ(mixer->GroupDecibels(mixer->FindGroup("A")), -3.f);
    EXPECT_FLOAT_EQ(mixer->GroupDecibels(mixer->FindGroup("C")), -5.f);
    EXPECT_EQ(mixer->GetFloat("Fx"), 0.f);
    EXPECT_EQ(mixer->GetFloat("Bad"), 0.f);
    EXPECT_TRUE(engine::Log::Contains("names parent 'B', which is not listed before it"));
    EXPECT_TRUE(engine::Log::Contains("parameter 'Bad' is not a number"));
    EXPECT_TRUE(engine::Log::Contains("uses parameter 'Fx', which is not declared"));
}

// Numbers past what the library or a float holds: a clear line or the nearest level in range.
TEST_F(AudioMixerTest, NumbersOutOfRangeNeverReachAFloatUnchecked) {
    // 1e999 does not fit even a double, so the JSON parser refuses the whole text. The values of
    // 1e300 below do fit a double but not a float, so they parse and are then limited.
    EXPECT_EQ(AudioMixer::Parse(R"({"groups": [{"name": "Master", "volume": 1e999}]})", "huge"),
              nullptr);
    EXPECT_TRUE(engine::Log::Contains(
        "Audio mixer 'huge' is not a JSON object: damaged at line 1, column 46 "
        "(/groups/0/volume): number overflow parsing '1e999'"));

    auto mixer = AudioMixer::Parse(R"({"groups": [{"name": "A", "volume": -1e300},
        {"name": "B", "volume": 1e300, "volumeParameter": "P"}], "parameters": {"P": -1e300}})",
                                   "far");
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->GroupDecibels(mixer->FindGroup("A")), AudioMixer::kMinDecibels);
    EXPECT_EQ(mixer->GetFloat("P"), AudioMixer::kMinDecibels);
    // Volume and parameter are limited one by one before they are added; adding the raw numbers
    // first would cancel them to 0 dB.
    EXPECT_EQ(mixer->GroupDecibels(mixer->FindGroup("B")),
              AudioMixer::kMaxDecibels + AudioMixer::kMinDecibels);
}

// The game's mixer asset, as the feedback switches use it: each world has its own instance.
TEST_F(AudioMixerTest, GameMixerExposesMusicAndSoundPerWorld) {
    // The reference is made before there is a world and serves two in turn, since get looks the
    // mixer up in the current one.
    const engine::AudioMixerRef ref("Audio/GameMixer.json#Sound");
    {
        engine::World world;
        AudioMixer* mixer = ref.get();
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(mixer->name(), "GameMixer");
        EXPECT_EQ(mixer->GetFloat("Music"), 0.f);
        EXPECT_EQ(mixer->GetFloat("Sound"), 0.f);
        EXPECT_EQ(ref.GroupIn(*mixer), mixer->FindGroup("Sound"));
        // The group after '#' does not select another instance: both references lead to the same
        // mixer in this world.
        EXPECT_EQ(mixer, engine::AudioMixerRef("Audio/GameMixer.json").get());
        mixer->SetFloat("Sound", -80.f);
        EXPECT_NEAR(mixer->GroupGain(ref.GroupIn(*mixer)), 1e-4f, 1e-9f);
        EXPECT_NEAR(mixer->GroupGain(mixer->FindGroup("Music")), 1.f, 1e-6f);
    }
    engine::World next;
    ASSERT_NE(ref.get(), nullptr);
    // The -80 dB set in the first world is gone, because this world has an instance of its own
    // with the asset's values.
    EXPECT_EQ(ref->GetFloat("Sound"), 0.f);

    // A missing asset is reported once and reads as null.
    const engine::AudioMixerRef missing("Audio/Nope.json");
    EXPECT_EQ(missing.get(), nullptr);
    EXPECT_EQ(missing.get(), nullptr);
    EXPECT_EQ(engine::Log::ErrorCount(), 1);
}

}  // namespace
