/*
 * Exercises the static haptics entry point: what the headless backend records, how an installed
 * backend takes its place, and how presets map to names. The tests that play presets make a
 * FreshRun first, so no backend or record from an earlier test carries over.
 */
#include "platform/haptics.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/headless_haptics_backend.h"
#include "support/fresh_run.h"

namespace {

using platform::HapticPreset;
using platform::Haptics;

TEST(HapticsTest, HeadlessBackendRecordsWhatPlayed) {
    test::FreshRun run({});
    auto& backend = dynamic_cast<platform::HeadlessHapticsBackend&>(Haptics::Backend());
    Haptics::Play(HapticPreset::RigidImpact);
    Haptics::Play(HapticPreset::MediumImpact);
    EXPECT_EQ(backend.TakePlayed(),
              (std::vector<HapticPreset>{HapticPreset::RigidImpact, HapticPreset::MediumImpact}));
    // Taking drains the pending list, so a second take is empty, while played() at the end still
    // counts all three presets.
    EXPECT_TRUE(backend.TakePlayed().empty());
    Haptics::Play(HapticPreset::Success);
    EXPECT_EQ(backend.TakePlayed(), std::vector<HapticPreset>{HapticPreset::Success});
    EXPECT_EQ(backend.played().size(), 3u);
}

TEST(HapticsTest, InstalledBackendReceivesThePresets) {
    struct Counting : platform::HapticsBackend {
        int* count;
        explicit Counting(int* c) : count(c) {}
        void Play(HapticPreset) override { ++*count; }
    };
    test::FreshRun run({});
    int count = 0;
    Haptics::SetBackend(std::make_unique<Counting>(&count));
    Haptics::Play(HapticPreset::HeavyImpact);
    EXPECT_EQ(count, 1);
    // Null brings the headless backend back rather than leaving none installed.
    Haptics::SetBackend(nullptr);
    EXPECT_NE(dynamic_cast<platform::HeadlessHapticsBackend*>(&Haptics::Backend()), nullptr);
}

TEST(HapticsTest, NinePresetsWithDistinctNames) {
    std::set<std::string> names;
    // Relies on HeavyImpact being the last enumerator and on values running from 0 without gaps; a
    // repeated name would shrink the set below nine.
    for (int p = 0; p <= static_cast<int>(HapticPreset::HeavyImpact); ++p) {
        names.insert(platform::HapticPresetName(static_cast<HapticPreset>(p)));
    }
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(names.count("Unknown"), 0u);
    EXPECT_STREQ(platform::HapticPresetName(HapticPreset::RigidImpact), "RigidImpact");
}

}  // namespace
