/*
 * Plays sources in a real world against a headless backend, which keeps what a device would have
 * been given. A test calls Play or Stop on a source and lets Step run frames. It then reads the
 * backend from two sides: voices() is the state as of the last frame, while TakePlayed() is a log
 * of started plays that is emptied by reading. Mixer groups, the source's own volume and mute, and
 * the world's mute all meet in the gain reported there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "support/fresh_run.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;

namespace {

// Seconds per frame. Clip lengths in these tests are chosen against it, so that a clip ends
// between two frames or clearly before the last one.
constexpr double kFrame = 0.1;

class AudioSourceTest : public ::testing::Test {
  protected:
    // A source on its own object with a silent clip of `seconds`, not playing yet.
    AudioSource* Source(const std::string& name, double seconds, bool loop = false) {
        GameObject* go = GameObject::Create(name);
        // The object stays inactive while the source is set up, because enabling a source with
        // playOnAwake set starts it. The fields must have their values before SetActive(true).
        go->SetActive(false);
        auto* source = go->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->loop = loop;
        // One channel at 100 Hz, so 0.5 s needs 50 samples; a fraction of a sample is cut off.
        source->clip = std::make_shared<const AudioClip>(
            name + "Clip", 1, 100, std::vector<float>(static_cast<size_t>(seconds * 100), 0.f));
        go->SetActive(true);
        return source;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Tick(kFrame);
    }
    engine::HeadlessAudioBackend& heard() {
        // The pointer is used unchecked, so these tests depend on the audio system running with
        // the headless backend.
        return *world.GetSystem<engine::AudioSystem>().headless();
    }
    std::vector<std::string> PlayedClips() {
        std::vector<std::string> names;
        // Taking the plays removes them from the backend, so a second call reports only what
        // started since the first.
        for (const auto& p : heard().TakePlayed())
            names.push_back(p.clip);
        return names;
    }

    // Declared before the world so that it is set up first and outlives it: members are destroyed
    // in reverse order.
    test::FreshRun run_{{}};
    engine::World world;
};

TEST_F(AudioSourceTest, PlaysForTheClipsLength) {
    AudioSource* brake = Source("Brake", 0.35);
    EXPECT_FALSE(brake->isPlaying());
    brake->Play();
    EXPECT_TRUE(brake->isPlaying());
    Step(3);  // 0.3 s of 0.35
    EXPECT_TRUE(brake->isPlaying());
    EXPECT_NEAR(brake->time(), 0.3, 1e-9);
    ASSERT_EQ(heard().voices().size(), 1u);
    EXPECT_NEAR(heard().voices()[0].position, 0.3, 1e-9);
    // The fourth frame brings the time to 0.4 s, past the clip's 0.35, and the voice goes in that
    // same frame.
    Step(1);
    EXPECT_FALSE(brake->isPlaying());
    EXPECT_TRUE(heard().voices().empty());
    EXPECT_EQ(PlayedClips(), std::vector<std::string>{"BrakeClip"});
    EXPECT_TRUE(PlayedClips().empty()) << "taking empties the log";
}

TEST_F(AudioSourceTest, LoopingClipPlaysUntilStopped) {
    AudioSource* engineLoop = Source("Engine", 0.5, true);
    engineLoop->Play();
    Step(12);  // 1.2 s: two and a half loops
    EXPECT_TRUE(engineLoop->isPlaying());
    // The time wraps at the clip's length: 1.2 - 2 * 0.5 = 0.2.
    EXPECT_NEAR(engineLoop->time(), 0.2, 1e-9);
    ASSERT_EQ(heard().voices().size(), 1u);
    EXPECT_TRUE(heard().voices()[0].loop);
    engineLoop->Stop();
    EXPECT_FALSE(engineLoop->isPlaying());
    // Stop shows in isPlaying at once, but the backend's voices are looked at only after a frame
    // has passed the change on.
    Step(1);
    EXPECT_TRUE(heard().voices().empty());
    EXPECT_EQ(PlayedClips().size(), 1u) << "looping is one play";
}

TEST_F(AudioSourceTest, PlayRestartsAPlayingClip) {
    AudioSource* tick = Source("Tick", 1.0);
    tick->Play();
    Step(6);
    ASSERT_EQ(heard().voices().size(), 1u);
    // Position alone could not tell a restart from a jump back in the same voice, so the id is
    // kept for comparison.
    const uint64_t first = heard().voices()[0].id;
    tick->Play();
    EXPECT_DOUBLE_EQ(tick->time(), 0.0);
    Step(6);  // would have ended at 1 s without the restart
    EXPECT_TRUE(tick->isPlaying());
    EXPECT_NEAR(tick->time(), 0.6, 1e-9);
    ASSERT_EQ(heard().voices().size(), 1u);
    EXPECT_NE(heard().voices()[0].id, first) << "a restart is a new voice for the device";
    // This makes 1.1 s since the restart. Five frames instead of four keep the check clear of the
    // exact 1.0 s end, where rounding in the summed 0.1 steps could decide it.
    Step(5);
    EXPECT_FALSE(tick->isPlaying());
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"TickClip", "TickClip"}));
}

// The voice list is kept from frame to frame: a voice that stops, or one that takes another's
// place, must come out as the sources are now, never as a slot was last frame.
TEST_F(AudioSourceTest, VoicesFollowTheSourcesFromFrameToFrame) {
    AudioSource* engineLoop = Source("Engine", 0.5, true);
    // At 0.25 s the horn is still heard after two frames and over in the third, which is what the
    // steps below count on.
    AudioSource* horn = Source("Horn", 0.25);
    engineLoop->Play();
    horn->Play();
    Step(1);
    // The loop flag is part of the text, so a flag left over in a reused slot shows up as a wrong
    // name.
    const auto clips = [&] {
        std::vector<std::string> names;
        for (const auto& v : heard().voices())
            names.push_back(v.clip->name() + (v.loop ? " loop" : ""));
        return names;
    };
    EXPECT_EQ(clips(), (std::vector<std::string>{"EngineClip loop", "HornClip"}));

    engineLoop->Stop();
    Step(1);
    ASSERT_EQ(clips(), std::vector<std::string>{"HornClip"}) << "the horn moves to the first slot";
    // This is the horn's own time after two frames; the stopped engine loop, which had this slot
    // before, got only to 0.1.
    EXPECT_NEAR(heard().voices()[0].position, 0.2, 1e-9);

    Step(1);  // the horn's clip is over
    EXPECT_TRUE(heard().voices().empty());
    engineLoop->Play();
    Step(1);
    ASSERT_EQ(clips(), std::vector<std::string>{"EngineClip loop"});
    // Play after Stop starts from the beginning, so one frame later the position is 0.1.
    EXPECT_NEAR(heard().voices()[0].position, 0.1, 1e-9);
}

TEST_F(AudioSourceTest, EnablingAndDisabling) {
    AudioSource* horn = Source("Horn", 1.0);
    horn->gameObject().SetActive(false);
    // Play on an inactive object is refused with a message and is not remembered: the later start
    // comes from playOnAwake alone.
    horn->Play();
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_TRUE(engine::Log::Contains("Can not play a disabled audio source ('Horn')"));

    horn->playOnAwake = true;
    horn->gameObject().SetActive(true);
    EXPECT_TRUE(horn->isPlaying()) << "play on awake starts it on enable";
    horn->setEnabled(false);
    EXPECT_FALSE(horn->isPlaying()) << "disabling stops it";
    // The system lists enabled sources only, so disabling the component takes it out even though
    // its object is still active.
    EXPECT_TRUE(world.GetSystem<engine::AudioSystem>().sources().empty());

    auto* empty = GameObject::Create("Empty")->AddComponent<AudioSource>();
    empty->Play();
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(engine::Log::Captured().back().text, "AudioSource on 'Empty' has no clip");
    // Only the start on enable was logged. The refused Play and the two without a clip never
    // reached the backend.
    EXPECT_EQ(PlayedClips(), std::vector<std::string>{"HornClip"});
}

// Sources loaded from content, routed through the game's mixer.
TEST_F(AudioSourceTest, MixerGroupsAndVolumeSetTheGain) {
    // Loop leaves out playOnAwake and so starts during Instantiate, while Win and Theme wait for
    // Play.
    auto prefab = engine::Prefab::Parse(R"({"name": "Sounds", "children": [
      {"name": "Win", "components": [{"type": "AudioSource", "clip": "Audio/GameWin.wav",
        "output": "Audio/GameMixer.json#Sound", "volume": 0.5, "playOnAwake": false}]},
      {"name": "Loop", "components": [{"type": "AudioSource", "clip": "Audio/EngineLoop.wav",
        "output": "Audio/GameMixer.json#Sound", "loop": true, "mute": true}]},
      {"name": "Theme", "components": [{"type": "AudioSource", "clip": "Audio/GameWin.wav",
        "output": "Audio/GameMixer.json#Music", "playOnAwake": false}]}]})",
                                        "sounds");
    ASSERT_NE(prefab, nullptr);
    GameObject* root = prefab->Instantiate();
    auto* win = root->transform().Find("Win")->gameObject().GetComponent<AudioSource>();
    auto* loop = root->transform().Find("Loop")->gameObject().GetComponent<AudioSource>();
    auto* theme = root->transform().Find("Theme")->gameObject().GetComponent<AudioSource>();
    ASSERT_TRUE(win && loop && theme);
    EXPECT_TRUE(loop->isPlaying()) << "muted sources play on, unheard";
    EXPECT_FLOAT_EQ(loop->gain(), 0.f);

    engine::AudioMixer* mixer = win->output.get();
    ASSERT_NE(mixer, nullptr);
    mixer->SetFloat("Sound", -80.f);
    win->Play();
    theme->Play();
    // Plays are logged when they start, with the gain of that moment, so no frame is needed here.
    // The order is that of starting: Loop from Instantiate, then Win and Theme.
    const auto played = heard().TakePlayed();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].clip, "EngineLoop");
    EXPECT_EQ(played[0].source, "Sounds/Loop");
    EXPECT_EQ(played[1].clip, "GameWin");
    EXPECT_EQ(played[1].group, "Sound");
    // The source's volume times the group's gain: 0.5 * 1e-4, with Sound at -80 dB.
    EXPECT_NEAR(played[1].gain, 0.5e-4f, 1e-9f);
    EXPECT_EQ(played[2].group, "Music");
    EXPECT_FLOAT_EQ(played[2].gain, 1.f);

    // Gains follow the mixer from frame to frame.
    mixer->SetFloat("Sound", 0.f);
    Step(1);
    const auto& voices = heard().voices();  // in the order the sources were enabled
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0].clip->name(), "GameWin");
    // With Sound back at 0 dB only the source's volume of 0.5 is left. Win comes first here
    // although Loop started before it.
    EXPECT_FLOAT_EQ(voices[0].gain, 0.5f);
    EXPECT_FLOAT_EQ(voices[1].gain, 0.f);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(AudioSourceTest, TheWorldsMuteSilencesEverySourceAndKeepsTheirVolumes) {
    AudioSource* music = Source("Music", 10, true);
    music->volume = 0.4f;
    music->Play();
    auto& audio = world.GetSystem<engine::AudioSystem>();
    audio.Mute();
    audio.Mute();                                  // nested: one Unmute is not enough
    AudioSource* horn = Source("Horn", 10, true);  // enabled while muted
    horn->Play();
    // Two mutes and one unmute leave the world muted, so both sources must still be silent after
    // the frame.
    audio.Unmute();
    Step(1);
    for (const auto& voice : heard().voices())
        EXPECT_FLOAT_EQ(voice.gain, 0.f) << voice.clip->name();
    // Entry 0 is the music, started before the mute; entry 1 is the horn, whose play is logged
    // although it is silent.
    EXPECT_FLOAT_EQ(heard().TakePlayed().at(1).gain, 0.f);
    EXPECT_FLOAT_EQ(music->volume, 0.4f);

    audio.Unmute();
    audio.Unmute();  // one too many changes nothing
    EXPECT_FALSE(audio.muted());
    Step(1);
    ASSERT_EQ(heard().voices().size(), 2u);
    // Muting never wrote to the volumes, so each gain returns by itself: 0.4 for the music and the
    // default of 1 for the horn.
    EXPECT_FLOAT_EQ(heard().voices()[0].gain, 0.4f);
    EXPECT_FLOAT_EQ(heard().voices()[1].gain, 1.f);
}

TEST_F(AudioSourceTest, UnknownGroupPlaysStraightOutWithAWarning) {
    AudioSource* s = Source("Odd", 1.0);
    s->output = engine::AudioMixerRef("Audio/GameMixer.json#Voices");
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // The mixer exists but the group does not, so no group level is applied and the source's full
    // volume is the gain.
    EXPECT_FLOAT_EQ(s->gain(), 1.f);
    EXPECT_TRUE(engine::Log::Contains("Audio mixer 'GameMixer' has no group 'Voices'"));
    EXPECT_EQ(heard().TakePlayed().at(0).group, "");
}

}  // namespace
