#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace test {

// The game time at which each captured log line appeared. A test stamps before and after every
// frame it runs, so each line gets the time of the frame that wrote it.
class LogTimes {
  public:
    // Gives the lines captured since the last stamp the time `now`.
    void Stamp(double now) {
        while (stamps_.size() < engine::Log::Captured().size())
            stamps_.push_back(now);
    }
    // Forgets the stamps, as when the captured lines are cleared.
    void Clear() { stamps_.clear(); }
    // The times of the stamped lines whose text `matches`, in order.
    std::vector<double> Where(const std::function<bool(std::string_view)>& matches) const {
        std::vector<double> out;
        const auto& lines = engine::Log::Captured();
        for (std::size_t i = 0; i < lines.size() && i < stamps_.size(); ++i) {
            if (matches(lines[i].text)) out.push_back(stamps_[i]);
        }
        return out;
    }

  private:
    std::vector<double> stamps_;
};

}  // namespace test
