#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/world.h"
#include "game/ads/ads_manager.h"
#include "platform/ad_network.h"
#include "support/fresh_run.h"
#include "support/log_lines.h"
#include "support/log_times.h"
#include "support/temp_folder.h"

namespace game::testing {

// The base of a parameterised case: its name is the test's name and what a failure prints. A case
// is written `{"name", fields...}`; the constructor spares the name its own braces (which clang
// asks for on an aggregate base).
struct NamedCase {
    NamedCase(const char* caseName) : name(caseName) {}
    const char* name;
};

template <class C>
requires std::derived_from<C, NamedCase>
void PrintTo(const C& c, std::ostream* os) {
    *os << c.name;
}

// Names a parameterised case after its NamedCase name.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

using Strings = std::vector<std::string>;
using Times = std::vector<double>;

// Records the texts each of the three callbacks receives.
struct Recorder {
    std::shared_ptr<Strings> complete = std::make_shared<Strings>();
    std::shared_ptr<Strings> skipped = std::make_shared<Strings>();
    std::shared_ptr<Strings> failed = std::make_shared<Strings>();

    static AdCallback Into(std::shared_ptr<Strings> list) {
        return [list](const std::string& text) { list->push_back(text); };
    }
    AdCallback onComplete() const { return Into(complete); }
    AdCallback onSkipped() const { return Into(skipped); }
    AdCallback onFailed() const { return Into(failed); }
    bool empty() const { return complete->empty() && skipped->empty() && failed->empty(); }
};

// A world on a fresh device (its own data folder), a fresh simulated network whose loads answer
// after exactly kLatency, and a log whose lines are stamped with the game time at which they
// appeared.
class AdsWorldTest : public ::testing::Test {
  protected:
    // A power of two, so that frame times add up exactly and delays can be compared as equal.
    static constexpr double kFrame = 1.0 / 64.0;
    static constexpr double kLatency = 0.25;

    void SetUp() override {
        platform::FillRule rule;
        rule.fillRate = 1.0;
        rule.latencyMin = rule.latencyMax = kLatency;
        network().rules().SetDefault(rule);
        world_ = std::make_unique<engine::World>();
    }

    void TearDown() override { world_.reset(); }

    static platform::AdNetwork& network() { return platform::AdNetwork::Get(); }
    engine::World& world() { return *world_; }
    double now() { return world_->time(); }
    const std::filesystem::path& dataFolder() const { return folder_.path(); }

    // Loads of this unit fail with a no-fill error (or fill again).
    void SetFills(const std::string& adUnitId, bool fills) {
        platform::FillRule rule = network().rules().defaultRule();
        rule.fillRate = fills ? 1.0 : 0.0;
        network().rules().SetUnit(adUnitId, rule);
    }

    void Step(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            Stamp();
            world_->Tick(kFrame);
            Stamp();
        }
    }

    // Steps until a line starting with `prefix` appears after the ones seen so far; false after
    // `limit` seconds.
    bool StepUntil(std::string_view prefix, double limit = 30.0) {
        const size_t before = Lines(prefix).size();
        for (double t = 0; t < limit; t += kFrame) {
            Step(kFrame);
            if (Lines(prefix).size() > before) return true;
        }
        return false;
    }

    void ClearLog() {
        engine::Log::ClearCaptured();
        logTimes_.Clear();
    }

    Strings Lines(std::string_view prefix) {
        Stamp();
        return ::test::LinesStartingWith(prefix);
    }

    Times TimesOf(std::string_view prefix) {
        Stamp();
        return logTimes_.Where(
            [prefix](std::string_view line) { return line.starts_with(prefix); });
    }

    std::optional<engine::LogLevel> LevelOf(std::string_view text) {
        for (const engine::LogLine& line : engine::Log::Captured()) {
            if (line.text == text) return line.level;
        }
        return std::nullopt;
    }

    // Gaps between each line starting with `from` and the first `to` line after it.
    Times Gaps(std::string_view from, std::string_view to) {
        const Times starts = TimesOf(from);
        const Times ends = TimesOf(to);
        Times out;
        for (double s : starts) {
            for (double e : ends) {
                if (e >= s) {
                    out.push_back(e - s);
                    break;
                }
            }
        }
        return out;
    }

    // Ends the run: the world goes, the device (data folder) stays; the next world starts the
    // next run.
    void NewWorld() {
        world_.reset();
        engine::MainThread::Clear();
        ClearLog();
        world_ = std::make_unique<engine::World>();
    }

  private:
    void Stamp() { logTimes_.Stamp(world_->time()); }

    ::test::TempFolder folder_;
    ::test::FreshRun run_{folder_.path()};
    std::unique_ptr<engine::World> world_;
    ::test::LogTimes logTimes_;
};

}  // namespace game::testing
