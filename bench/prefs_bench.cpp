// Prefs reads and writes in memory, the way game code calls them every frame; nothing reaches
// the disk (no Save, no Update).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs_store.h"

namespace {

// Owns a store in its own temporary folder, filled with numbered keys that each hold their own
// index. name() takes a remainder by the number of keys, so it needs at least one.
class Fixture {
  public:
    explicit Fixture(int keys) {
        engine::Log::SetStderrEnabled(false);
        // mkdtemp writes the folder's final name over the X characters, so it needs a modifiable
        // string rather than a literal.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "curbside-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        store_ = std::make_unique<engine::PrefsStore>(folder_, engine::FileSystem::Default());
        for (int i = 0; i < keys; ++i) {
            names_.push_back("CarUnlocked_" + std::to_string(i));
            store_->SetInt(names_.back(), i);
        }
    }
    ~Fixture() {
        // The store goes first, so nothing it does while being destroyed can come after the
        // folder's removal.
        store_.reset();
        std::filesystem::remove_all(folder_);
    }

    engine::PrefsStore& store() { return *store_; }
    // Wraps around, so callers can pass an ever-growing counter: with 16 keys, 18 gives
    // CarUnlocked_2.
    const std::string& name(size_t i) const { return names_[i % names_.size()]; }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::PrefsStore> store_;
    std::vector<std::string> names_;
};

void BM_GetInt(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store().GetInt(f.name(i++), -1));
}
BENCHMARK(BM_GetInt)->Arg(16)->Arg(1024);

void BM_GetIntAbsent(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    // No key in the fixture has this name, so each read takes the path that returns the default,
    // 1.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store().GetInt("LevelNum", 1));
}
BENCHMARK(BM_GetIntAbsent)->Arg(16)->Arg(1024);

void BM_SetInt(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int v = 0;
    for (auto _ : state) {
        // The counter picks the key and is also the value. The first pass rewrites what is stored;
        // with 16 keys, v = 16 then changes CarUnlocked_0 from 0 to 16.
        f.store().SetInt(f.name(static_cast<size_t>(v)), v);
        ++v;
    }
}
BENCHMARK(BM_SetInt)->Arg(16)->Arg(1024);

void BM_SetFloat(benchmark::State& state) {
    Fixture f(16);
    float v = 0;
    for (auto _ : state)
        f.store().SetFloat("Volume", v += 0.5f);
}
BENCHMARK(BM_SetFloat);

void BM_SetString(benchmark::State& state) {
    Fixture f(16);
    // Writes alternate between a short and a longer text, so each one changes the stored value and
    // its length.
    const std::string values[] = {"first value", "a second, longer value past small strings"};
    size_t i = 0;
    for (auto _ : state)
        f.store().SetString("LevelNumText", values[i++ & 1]);
}
BENCHMARK(BM_SetString);

void BM_GetString(benchmark::State& state) {
    Fixture f(16);
    f.store().SetString("LevelNumText", "Level 12");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store().GetString("LevelNumText"));
}
BENCHMARK(BM_GetString);

}  // namespace
