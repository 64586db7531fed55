/*
 * Reads a mixer asset from JSON and works out how loud each of its groups plays. Parsing takes the
 * parameters first and then the groups in listed order, turning parent and parameter names into
 * indices, so that later level sums need no name lookups. A group's level is summed in decibels up
 * to its root and only then turned into a linear gain. SetFloat changes just the stored parameter
 * value, which the next sum picks up. A damaged document gives null, while a nameless or repeated
 * group is merely left out.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/json_text.h"
#include "engine/log.h"

namespace engine {
namespace {

float ClampDecibels(float decibels) {
    return std::clamp(decibels, AudioMixer::kMinDecibels, AudioMixer::kMaxDecibels);
}

// A level in decibels within the mixer's range; 0 dB, after an error line, for what is no number.
// Numbers beyond a float are clamped like any other level out of range.
float Decibels(const nlohmann::json& value, const std::string& what) {
    // The caller's text ends inside an open quote (parameter 'Sound), which the message closes.
    if (!value.is_number()) {
        Log::Error(what + "' is not a number; 0 dB is used");
        return 0.f;
    }
    const double decibels = value.get<double>();
    return static_cast<float>(
        std::clamp<double>(decibels, AudioMixer::kMinDecibels, AudioMixer::kMaxDecibels));
}

// A text member, or "" when it is absent or not a text.
std::string Text(const nlohmann::json& object, const char* key) {
    // An entry of the group list that is no object, such as a bare 5, gets an empty name here and
    // is left out by Parse.
    if (!object.is_object()) return "";
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::shared_ptr<AudioMixer> AudioMixer::LoadFromFile(const std::filesystem::path& file) {
    std::string text;
    if (FileResult r = FileSystem::Default().ReadFile(file, text); !r) {
        Log::Error("Audio mixer '" + file.string() + "' could not be read: " + r.error);
        return nullptr;
    }
    // Parse names the mixer after its label, here the full path; the stem then replaces it, so
    // GameMixer.json becomes "GameMixer".
    auto mixer = Parse(text, file.string());
    if (mixer) mixer->name_ = file.stem().string();
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, const std::string& label) {
    const std::string where = "Audio mixer '" + label + "'";
    std::string error;
    const std::optional<nlohmann::json> parsed = ParseJson(text, error);
    if (!parsed) {
        Log::Error(where + " is not a JSON object: damaged at " + error);
        return nullptr;
    }
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        Log::Error(where + " is not a JSON object");
        return nullptr;
    }
    const auto groups = doc.find("groups");
    if (groups == doc.end() || !groups->is_array() || groups->empty()) {
        Log::Error(where + " has no groups");
        return nullptr;
    }
    auto mixer = std::make_shared<AudioMixer>();
    mixer->name_ = label;
    if (auto params = doc.find("parameters"); params != doc.end() && params->is_object()) {
        for (const auto& [name, value] : params->items()) {
            mixer->parameters_.push_back({name, Decibels(value, where + ": parameter '" + name)});
        }
    }
    for (const nlohmann::json& g : *groups) {
        const std::string name = Text(g, "name");
        // FindGroup sees only the groups taken so far, so the first of two with the same name
        // stays.
        if (name.empty() || mixer->FindGroup(name) >= 0) {
            Log::Error(where + ": a group without a name or with a repeated one is left out");
            continue;
        }
        Group group;
        group.name = name;
        if (const std::string parent = Text(g, "parent"); !parent.empty()) {
            // Only a group already taken can be found, so a parent's index is lower than its
            // child's. GroupDecibels relies on this to come to an end. A group that names itself
            // as parent becomes a root too.
            group.parent = mixer->FindGroup(parent);
            if (group.parent < 0) {
                Log::Error(where + ": group '" + name + "' names parent '" + parent +
                           "', which is not listed before it; it is a root group");
            }
        }
        // A volume that is absent or not a number leaves the group at 0 dB without a log line.
        if (auto v = g.find("volume"); v != g.end() && v->is_number()) {
            group.volume = Decibels(*v, where + ": volume of group '" + name);
        }
        if (const std::string param = Text(g, "volumeParameter"); !param.empty()) {
            group.parameter = mixer->FindParameter(param);
            if (group.parameter < 0) {
                Log::Warning(where + ": group '" + name + "' uses parameter '" + param +
                             "', which is not declared; it starts at 0 dB");
                // The size before the push is the index of the new parameter. A later group with
                // the same parameter name finds it, so the warning comes once per name and both
                // groups share the value.
                group.parameter = static_cast<int>(mixer->parameters_.size());
                mixer->parameters_.push_back({param, 0.f});
            }
        }
        mixer->groups_.push_back(std::move(group));
    }
    // The list was not empty, but its entries may all have been left out above.
    if (mixer->groups_.empty()) {
        Log::Error(where + " has no usable group");
        return nullptr;
    }
    return mixer;
}

float AudioMixer::DecibelsToGain(float decibels) {
    return std::pow(10.f, decibels / 20.f);
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AudioMixer::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    const int p = FindParameter(name);
    if (p < 0) {
        Log::Warning("Audio mixer '" + name_ + "' has no exposed parameter '" + std::string(name) +
                     "'");
        return false;
    }
    // std::clamp lets NaN through, and it would then spread to the gain of every group that uses
    // the parameter. Infinities need no check, as they clamp to the ends of the range.
    if (std::isnan(decibels)) {
        Log::Warning("Audio mixer '" + name_ + "': parameter '" + std::string(name) +
                     "' was given a value that is not a number");
        return false;
    }
    parameters_[static_cast<size_t>(p)].value = ClampDecibels(decibels);
    return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view name) const {
    const int p = FindParameter(name);
    if (p < 0) return std::nullopt;
    return parameters_[static_cast<size_t>(p)].value;
}

// A group at -6 dB with its parameter at -10, under a parent at -4, gives -20 dB, a gain of 0.1.
// The sum is not clamped, so nested groups can go below -80 or above +20. An index out of range
// gives 0 dB.
float AudioMixer::GroupDecibels(int group) const {
    float decibels = 0.f;
    // Parents come before their children, so the walk always ends.
    while (group >= 0 && group < static_cast<int>(groups_.size())) {
        const Group& g = groups_[static_cast<size_t>(group)];
        decibels += g.volume;
        if (g.parameter >= 0) decibels += parameters_[static_cast<size_t>(g.parameter)].value;
        group = g.parent;
    }
    return decibels;
}

float AudioMixer::GroupGain(int group) const {
    const float decibels = GroupDecibels(group);
    // No such group means 0 dB, so the gain is 1 and no memo is touched.
    if (group < 0 || group >= static_cast<int>(groups_.size())) return DecibelsToGain(decibels);
    // A fresh memo holds 0 dB with gain 1, already a matching pair. This writes in a const method,
    // so threads sharing a mixer must not call it at the same time.
    gains_.resize(groups_.size());
    GainMemo& memo = gains_[static_cast<size_t>(group)];
    // The level is summed anew on every call and compared exactly, so SetFloat has no memo to
    // reset; what is saved is the power function.
    if (memo.decibels != decibels) memo = {decibels, DecibelsToGain(decibels)};
    return memo.gain;
}

}  // namespace engine
