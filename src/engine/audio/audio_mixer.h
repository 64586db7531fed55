#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Groups that sources play through, each attenuated by its own volume, by an optional exposed
// parameter and by its parents. Exposed parameters are named decibel values that game code sets
// at run time ("Music", "Sound"). Read from a JSON asset:
//   {"groups": [{"name": "Master"},
//               {"name": "Sound", "parent": "Master", "volume": 0, "volumeParameter": "Sound"}],
//    "parameters": {"Sound": 0}}
// A group's parent must be listed before it, so the groups form a tree.
class AudioMixer {
  public:
    struct Group {
        std::string name;
        int parent = -1;     // index in groups(), -1 for a root
        float volume = 0.f;  // fixed attenuation, dB
        int parameter = -1;  // exposed parameter added to the volume, -1 for none
    };
    struct Parameter {
        std::string name;
        float value = 0.f;  // dB
    };

    // Decibel values are kept in this range: -80 dB is taken as silence, +20 dB as the most a
    // group may boost.
    static constexpr float kMinDecibels = -80.f;
    static constexpr float kMaxDecibels = 20.f;

    // Null after an error line for an unreadable or malformed asset.
    static std::shared_ptr<AudioMixer> LoadFromFile(const std::filesystem::path& file);
    static std::shared_ptr<AudioMixer> Parse(std::string_view text, const std::string& label);

    // 10^(dB/20): 0 dB is 1, -80 dB is 1e-4, +6 dB about 2.
    static float DecibelsToGain(float decibels);

    const std::string& name() const { return name_; }
    const std::vector<Group>& groups() const { return groups_; }
    const std::vector<Parameter>& parameters() const { return parameters_; }
    // Index of the group with this name, or -1.
    int FindGroup(std::string_view name) const;

    // Sets an exposed parameter, clamped to [kMinDecibels, kMaxDecibels]. False, after a warning,
    // for an unknown name or a value that is not a number.
    bool SetFloat(std::string_view name, float decibels);
    // The parameter's value in dB, or nothing for an unknown name.
    std::optional<float> GetFloat(std::string_view name) const;

    // A group's attenuation in dB: its own volume and parameter plus those of its parents.
    float GroupDecibels(int group) const;
    float GroupGain(int group) const;

  private:
    int FindParameter(std::string_view name) const;

    std::string name_;
    std::vector<Group> groups_;
    std::vector<Parameter> parameters_;
    // Per group, the last level in dB and its gain: sources ask every frame, and the level
    // rarely moves.
    struct GainMemo {
        float decibels = 0.f;
        float gain = 1.f;  // DecibelsToGain(0), exactly
    };
    mutable std::vector<GainMemo> gains_;
};

}  // namespace engine
