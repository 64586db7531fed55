#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// How the simulated network answers loads of a unit identifier.
struct FillRule {
    double fillRate = 0.8;    // chance in 0..1 that a load fills
    double latencyMin = 0.5;  // seconds of real time until the load completes
    double latencyMax = 1.5;
    int errorCode = 3;  // the load error of an unfilled request
    std::string errorMessage = "No fill.";
};

// Fill rules per unit identifier with a default for every other one, read from a JSON file:
//   { "default": { "fillRate": 0.8, "latencyMin": 0.5, "latencyMax": 1.5,
//                  "errorCode": 3, "errorMessage": "No fill." },
//     "units": { "<unit id>": { "fillRate": 0.0 } } }
// A unit's rule takes every field it leaves out from the default rule. A missing file means the
// defaults; a damaged file or a bad field is logged and falls back to the defaults.
class AdNetworkRules {
  public:
    static constexpr std::string_view FileName = "ad_network_rules.json";

    void Clear();
    void LoadFile(const std::filesystem::path& path);
    void LoadText(std::string_view json, std::string_view source);

    const FillRule& For(const std::string& adUnitId) const;
    const FillRule& defaultRule() const { return default_; }
    void SetDefault(FillRule rule);
    void SetUnit(const std::string& adUnitId, FillRule rule);

  private:
    FillRule default_;
    std::unordered_map<std::string, FillRule> units_;
};

}  // namespace platform
