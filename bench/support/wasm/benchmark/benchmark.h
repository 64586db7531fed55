/*
 * Registers benchmark functions ahead of main, then times those the filter picks and prints a row
 * for each run. The BENCHMARK macro adds entries to a shared registry during static
 * initialisation; Initialize stores the flags, and RunSpecifiedBenchmarks reads them as it walks
 * the registry, so it must come second. Each attempt hands the function a fresh State, whose
 * range-for loop counts iterations and drives the clock.
 */
#pragma once

// The part of Google Benchmark's interface that bench/gameplay_bench.cpp uses, for its build under
// node (Google Benchmark has no wasm build here), so that the browser build times the very loops
// the native bench times. Each benchmark runs with more iterations until its timed part takes
// --benchmark_min_time seconds (0.5 by default) and prints the time per iteration in Google
// Benchmark's columns; --benchmark_filter=REGEX picks benchmarks by name.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace benchmark {

// Print uses these values as indexes, so a new unit needs an entry at the same position in both
// its tables.
enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond };

template <class T>
inline void DoNotOptimize(const T& value) {
    static const volatile void* sink;
    sink = &value;
}

class State {
  public:
    State(int64_t iterations, std::vector<int64_t> args)
        : iterations_(iterations), args_(std::move(args)) {}

    int64_t range(size_t i = 0) const { return args_.at(i); }
    void PauseTiming() { Stop(); }
    void ResumeTiming() { Start(); }
    // Before the loop, begin() sees the message and allows no iterations; inside it, the next ++
    // takes left_ to -1 and the > 0 test ends the loop.
    void SkipWithError(const char* message) {
        error_ = message;
        left_ = 0;
    }
    std::map<std::string, double> counters;

    struct __attribute__((unused)) Value {};  // `for (auto _ : state)` needs no use of `_`
    class Iterator {
      public:
        explicit Iterator(State* state) : state_(state) {}
        Value operator*() const { return {}; }
        Iterator& operator++() {
            --state_->left_;
            return *this;
        }
        // The argument is ignored: the count left decides. The failing check stops the clock, so
        // work after the loop is not timed.
        bool operator!=(const Iterator&) const {
            if (state_->left_ > 0) return true;
            state_->Stop();
            return false;
        }

      private:
        State* state_;
    };
    // The clock starts last, which keeps a function's set-up ahead of its loop out of the time.
    Iterator begin() {
        left_ = error_.empty() ? iterations_ : 0;
        Start();
        return Iterator(this);
    }
    Iterator end() { return Iterator(this); }

    int64_t iterations() const { return iterations_; }
    double seconds() const { return seconds_; }
    double cpuSeconds() const { return cpuSeconds_; }
    const std::string& error() const { return error_; }

  private:
    using Clock = std::chrono::steady_clock;
    void Start() {
        if (running_) return;
        running_ = true;
        started_ = Clock::now();
        cpuStarted_ = std::clock();
    }
    void Stop() {
        if (!running_) return;
        running_ = false;
        // Adds to the total, so spans around a pause sum up: 2 ms, a pause, then 3 ms give 5 ms.
        seconds_ += std::chrono::duration<double>(Clock::now() - started_).count();
        cpuSeconds_ += double(std::clock() - cpuStarted_) / CLOCKS_PER_SEC;
    }

    int64_t iterations_, left_ = 0;
    std::vector<int64_t> args_;
    std::string error_;
    bool running_ = false;
    Clock::time_point started_;
    std::clock_t cpuStarted_ = 0;
    double seconds_ = 0, cpuSeconds_ = 0;
};

using Function = void (*)(State&);

class Benchmark {
  public:
    Benchmark(const char* name, Function fn) : name_(name), fn_(fn) {}
    Benchmark* Arg(int64_t a) {
        args_.push_back(a);
        return this;
    }
    // Both ends are included: 2 to 4 adds three runs.
    Benchmark* DenseRange(int64_t first, int64_t last) {
        for (int64_t a = first; a <= last; ++a)
            args_.push_back(a);
        return this;
    }
    Benchmark* Unit(TimeUnit unit) {
        unit_ = unit;
        return this;
    }

    // Every argument (or none) as its own run, each printed once timed.
    void Run(const std::regex& filter, double minSeconds) const {
        std::vector<std::vector<int64_t>> runs;
        for (int64_t a : args_)
            runs.push_back({a});
        if (runs.empty()) runs.push_back({});
        for (const auto& args : runs) {
            // The filter searches this full name, so "/4" picks the run with argument 4, but also
            // one with 40.
            const std::string name = args.empty() ? name_ : name_ + "/" + std::to_string(args[0]);
            if (!std::regex_search(name, filter)) continue;
            for (int64_t n = 1;;) {
                State state(n, args);
                fn_(state);
                if (!state.error().empty()) {
                    std::printf("%-32s ERROR: %s\n", name.c_str(), state.error().c_str());
                    break;
                }
                const double s = state.seconds();
                if (s >= minSeconds || n >= 1000000000) {
                    Print(name, state);
                    break;
                }
                // Aims 40% past the minimum, at most tenfold at a time. With 0.5 s wanted, 100
                // iterations in 0.1 s give a factor of 7, so 700 next. From n = 1, a factor of 1.5
                // truncates back to 1, and n + 1 keeps the count growing.
                const double grow = s > 0 ? 1.4 * minSeconds / s : 10.0;
                n = std::max<int64_t>(n + 1,
                                      static_cast<int64_t>(double(n) * std::min(grow, 10.0)));
            }
        }
    }

  private:
    void Print(const std::string& name, const State& state) const {
        // For 4 iterations in 0.002 s, kMicrosecond prints 500.0 us.
        static const char* units[] = {"ns", "us", "ms"};
        static const double scale[] = {1e9, 1e6, 1e3};
        const double n = double(state.iterations());
        std::printf("%-32s %10.1f %s %10.1f %s %10lld", name.c_str(),
                    state.seconds() / n * scale[unit_], units[unit_],
                    state.cpuSeconds() / n * scale[unit_], units[unit_],
                    static_cast<long long>(state.iterations()));
        for (const auto& [key, value] : state.counters)
            std::printf(" %s=%g", key.c_str(), value);
        std::printf("\n");
        std::fflush(stdout);
    }

    std::string name_;
    Function fn_;
    std::vector<int64_t> args_;
    TimeUnit unit_ = kNanosecond;
};

namespace internal {
// A deque keeps its elements in place as it grows at the end, so the pointers Register returns
// stay valid for chained calls. The local static exists from first use, whatever order source
// files initialise in.
inline std::deque<Benchmark>& Registry() {
    static std::deque<Benchmark> all;
    return all;
}
inline std::string& Filter() {
    static std::string filter = ".";
    return filter;
}
inline double& MinSeconds() {
    static double seconds = 0.5;
    return seconds;
}
inline std::vector<std::string>& Unrecognized() {
    static std::vector<std::string> args;
    return args;
}
inline Benchmark* Register(const char* name, Function fn) {
    Registry().emplace_back(name, fn);
    return &Registry().back();
}
}  // namespace internal

// Leaves argc and argv as they are; unknown arguments are collected for
// ReportUnrecognizedArguments, which therefore ignores its parameters.
inline void Initialize(int* argc, char** argv) {
    for (int i = 1; i < *argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--benchmark_filter=", 0) == 0) {
            internal::Filter() = a.substr(19);
        } else if (a.rfind("--benchmark_min_time=", 0) == 0) {
            internal::MinSeconds() = std::atof(a.c_str() + 21);
        } else {
            internal::Unrecognized().push_back(a);
        }
    }
}
inline bool ReportUnrecognizedArguments(int, char**) {
    for (const std::string& a : internal::Unrecognized())
        std::fprintf(stderr, "unrecognized argument: %s\n", a.c_str());
    return !internal::Unrecognized().empty();
}
inline void RunSpecifiedBenchmarks() {
    const std::regex filter(internal::Filter());
    std::printf("%-32s %13s %13s %10s\n", "Benchmark", "Time", "CPU", "Iterations");
    for (const Benchmark& b : internal::Registry())
        b.Run(filter, internal::MinSeconds());
}
inline void Shutdown() {}

}  // namespace benchmark

// The extra macro level lets __LINE__ expand before ## pastes it, giving each use on its own line
// a distinct variable name.
#define BENCHMARK_CONCAT_(a, b) a##b
#define BENCHMARK_NAME_(line) BENCHMARK_CONCAT_(benchmark_registered_, line)
// Ends without a semicolon so that ->Arg(4) and the like can follow and become part of the
// initialiser.
#define BENCHMARK(fn)                                                           \
    [[maybe_unused]] static ::benchmark::Benchmark* BENCHMARK_NAME_(__LINE__) = \
        ::benchmark::internal::Register(#fn, fn)
