/*
 * Checks the life of a particle effect: when it plays and emits, how many particles it holds, how
 * they move and fade, and what activation does. The fixture supplies a world, a helper that makes
 * an effect which stays idle until Play, and one that advances time in fixed frames. Tests set an
 * effect up, call Play, run the clock and inspect the live particles. Expected counts and
 * positions follow from rate, lifetime and speed over the elapsed time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/effects_system.h"
#include "engine/effects/particle_effect.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/world.h"

using engine::GameObject;
using engine::ParticleEffect;

namespace {

constexpr double kFrame = 0.05;

class ParticleEffectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
    }
    // An effect that waits to be played.
    ParticleEffect* Effect(float duration, bool loop, float lifetime) {
        GameObject* go = GameObject::Create("Burst");
        // Activation can start the effect, so the object is inactive while the fields are set;
        // otherwise it could begin with playOnAwake still on and default values.
        go->SetActive(false);
        auto* e = go->AddComponent<ParticleEffect>();
        e->playOnAwake = false;
        e->duration = duration;
        e->loop = loop;
        e->startLifetime = lifetime;
        go->SetActive(true);
        return e;
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, since a quotient such as 1.2 / 0.05 may
        // land just below 24 and would be cut to 23.
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i)
            world.Tick(kFrame);
    }
    engine::World world;
};

TEST_F(ParticleEffectTest, PlayingFollowsDurationLoopAndParticles) {
    struct Case {
        const char* what;
        float duration;
        bool loop;
        float lifetime;
        double at;  // seconds after Play
        bool playing, emitting;
    };
    // Emission ends at 1 s and a particle lives 0.5 s, so the last ones are gone by about 1.5 s.
    // At 1.2 s the effect therefore still counts as playing without emitting, and at 1.6 s it has
    // finished.
    const Case cases[] = {
        {"one-shot while emitting", 1.f, false, 0.5f, 0.5, true, true},
        {"one-shot after its cycle, particles alive", 1.f, false, 0.5f, 1.2, true, false},
        {"one-shot once the last particle died", 1.f, false, 0.5f, 1.6, false, false},
        {"looping, many cycles later", 1.f, true, 0.5f, 10.0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEffect* e = Effect(c.duration, c.loop, c.lifetime);
        EXPECT_FALSE(e->isPlaying());
        e->Play();
        EXPECT_TRUE(e->isPlaying());
        Run(c.at);
        EXPECT_EQ(e->isPlaying(), c.playing);
        EXPECT_EQ(e->isEmitting(), c.emitting);
        GameObject::Destroy(&e->gameObject());
        // Destruction is carried out during a tick; a zero step lets it happen without moving time
        // on, so the next case starts without this effect.
        world.Tick(0);
    }
}

TEST_F(ParticleEffectTest, StopEndsPlayingAtOnceAndLetsParticlesDie) {
    ParticleEffect* smoke = Effect(2.f, true, 0.5f);
    smoke->Play();
    Run(1.0);
    ASSERT_FALSE(smoke->particles().empty());
    smoke->Stop();
    // Unlike a one-shot that runs out, a stopped effect no longer counts as playing even while
    // particles remain.
    EXPECT_FALSE(smoke->isPlaying());
    const size_t alive = smoke->particles().size();
    world.Tick(kFrame);
    EXPECT_LE(smoke->particles().size(), alive) << "no new particles";
    EXPECT_FALSE(smoke->particles().empty());
    // Together with the single frame above this makes 0.55 s since Stop, longer than the 0.5 s
    // lifetime.
    Run(0.5);
    EXPECT_TRUE(smoke->particles().empty());

    // Play on a playing effect carries on with the cycle; after Stop it starts a new one.
    smoke->Play();
    Run(0.5);
    smoke->Play();
    EXPECT_NEAR(smoke->time(), 0.5f, 1e-4f);
    smoke->Stop();
    smoke->Play();
    EXPECT_EQ(smoke->time(), 0.f);
    smoke->Clear();
    EXPECT_TRUE(smoke->particles().empty());
}

TEST_F(ParticleEffectTest, EmitsBurstsAndRateWithinTheCap) {
    ParticleEffect* e = Effect(1.f, true, 10.f);
    e->emissionRate = 20.f;
    e->burstCount = 5;
    e->Play();
    EXPECT_EQ(e->particles().size(), 5u) << "the burst leaves at Play";
    Run(0.5);
    // The burst of 5 plus 20 per second for half a second gives 15. Particles live 10 s, so none
    // die during this test and the counts only grow.
    EXPECT_EQ(e->particles().size(), 15u);
    Run(0.5);  // the second cycle begins with another burst
    // 15 + 10 from the rate + 5 from the new burst.
    EXPECT_EQ(e->particles().size(), 30u);
    e->maxParticles = 32;
    // Uncapped, this second would add at least 20 more to the 30 alive; the cap lets in just 2.
    Run(1.0);
    EXPECT_EQ(e->particles().size(), 32u);
}

TEST_F(ParticleEffectTest, ParticlesMoveInWorldSpaceAndFade) {
    ParticleEffect* e = Effect(1.f, false, 1.f);
    e->emissionRate = 0.f;
    e->burstCount = 3;
    e->spreadAngle = 0.f;
    e->startSpeed = 2.f;
    e->startSize = 1.f;
    e->endSize = 0.f;
    // Position and rotation must be set before Play, because the burst takes its starting point
    // and direction from the emitter at that moment.
    e->gameObject().transform().setPosition({5, 0, 0});
    e->gameObject().transform().setLocalEulerAngles({90, 0, 0});  // up axis turned to +z
    e->Play();
    e->gameObject().transform().setPosition({-100, 0, 0});  // the emitter leaves its particles
    // Half of the 1 s lifetime: 2 units per second carries each particle 1 unit along z, while
    // size and alpha are halfway to zero.
    Run(0.5);
    ASSERT_EQ(e->particles().size(), 3u);
    for (const engine::Particle& p : e->particles()) {
        EXPECT_NEAR(p.position.x, 5.f, 1e-4f);
        EXPECT_NEAR(p.position.z, 1.f, 1e-4f);
        EXPECT_NEAR(p.size, 0.5f, 1e-4f);
        EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    }
}

TEST_F(ParticleEffectTest, SameSeedSameParticles) {
    auto positions = [this](int seed) {
        ParticleEffect* e = Effect(1.f, false, 2.f);
        // The seed has to be in place before Play, which already emits the burst.
        e->seed = seed;
        e->burstCount = 4;
        e->spreadAngle = 60.f;
        e->Play();
        Run(0.5);
        std::vector<glm::vec3> out;
        for (const auto& p : e->particles())
            out.push_back(p.position);
        return out;
    };
    // The effects from earlier calls are still alive in the same world, so equal results also show
    // that one effect does not disturb another's random sequence. Positions are compared exactly,
    // without a tolerance.
    EXPECT_EQ(positions(7), positions(7));
    EXPECT_NE(positions(7), positions(8));
}

TEST_F(ParticleEffectTest, ActivationPlaysAndClears) {
    auto prefab = engine::Prefab::Parse(
        R"({"name": "Money", "components": [{"type": "ParticleEffect", "duration": 0.5, "loop": false,
            "burstCount": 10, "emissionRate": 0, "startColor": [0, 1, 0, 1]}]})",
        "money");
    ASSERT_NE(prefab, nullptr);
    GameObject* money = prefab->Instantiate();
    auto* e = money->GetComponent<ParticleEffect>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isPlaying()) << "play on awake";
    EXPECT_EQ(e->particles().size(), 10u);
    // No tick has run since the burst, so the colour has not begun to fade and equals startColor
    // exactly.
    EXPECT_EQ(e->particles()[0].color, glm::vec4(0, 1, 0, 1));
    auto& effects = world.GetSystem<engine::EffectsSystem>();
    EXPECT_EQ(effects.particleEffects(), std::vector<ParticleEffect*>{e});

    // Deactivating takes effect without a tick: playing ends, the particles go and the effects
    // system drops the effect from its list.
    money->SetActive(false);
    EXPECT_FALSE(e->isPlaying());
    EXPECT_TRUE(e->particles().empty());
    EXPECT_TRUE(effects.particleEffects().empty());
    e->Play();
    EXPECT_FALSE(e->isPlaying()) << "an inactive effect does not play";
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

}  // namespace
