/*
 * Turns JSON text into fill rules and answers lookups by unit identifier. LoadFile passes the
 * file's text to LoadText, which settles the default rule first and then builds each unit's rule
 * on a copy of it. ReadRule overlays the fields it finds, and Sanitised brings the result into
 * range before it is stored, a step SetDefault and SetUnit share. Bad fields are logged and leave
 * the value that was there before.
 */
#include "platform/ad_network_rules.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/json_text.h"
#include "engine/log.h"

namespace platform {
namespace {

using nlohmann::json;

// Copies into `rule` the fields present in `object`; a field of the wrong type is logged and left.
void ReadRule(const json& object, FillRule& rule, const std::string& where) {
    // The key is tested first because operator[] on a const json object requires the key to exist.
    auto number = [&](const char* key, double& out) {
        if (!object.contains(key)) return;
        if (object[key].is_number()) {
            out = object[key].get<double>();
        } else {
            engine::Log::Error(where + ": \"" + key + "\" is not a number; keeping " +
                               std::to_string(out));
        }
    };
    number("fillRate", rule.fillRate);
    number("latencyMin", rule.latencyMin);
    number("latencyMax", rule.latencyMax);
    if (object.contains("errorCode")) {
        // A value written as 3.0 parses as a float and is refused here, as is an integer for which
        // JsonNumberAs returns no value.
        const auto code = object["errorCode"].is_number_integer()
                              ? engine::JsonNumberAs<int>(object["errorCode"])
                              : std::nullopt;
        if (code) {
            rule.errorCode = *code;
        } else {
            engine::Log::Error(where + ": \"errorCode\" is not a 32-bit integer; keeping " +
                               std::to_string(rule.errorCode));
        }
    }
    if (object.contains("errorMessage")) {
        if (object["errorMessage"].is_string()) {
            rule.errorMessage = object["errorMessage"].get<std::string>();
        } else {
            engine::Log::Error(where + ": \"errorMessage\" is not a string; keeping \"" +
                               rule.errorMessage + "\"");
        }
    }
}

// Keeps a rule usable whatever the file said.
FillRule Sanitised(FillRule rule, const std::string& where) {
    auto warn = [&](const std::string& what) { engine::Log::Warning(where + ": " + what); };
    // The negated range test also catches NaN, which fails both comparisons and ends up as 0. A
    // rate of 1.7 becomes 1, and -0.2 becomes 0.
    if (!(rule.fillRate >= 0.0 && rule.fillRate <= 1.0)) {
        const double clamped = rule.fillRate > 1.0 ? 1.0 : 0.0;
        warn("fillRate " + std::to_string(rule.fillRate) + " outside 0..1, using " +
             std::to_string(clamped));
        rule.fillRate = clamped;
    }
    if (!(rule.latencyMin >= 0.0)) {
        warn("negative latencyMin, using 0");
        rule.latencyMin = 0.0;
    }
    if (!(rule.latencyMax >= 0.0)) {
        warn("negative latencyMax, using 0");
        rule.latencyMax = 0.0;
    }
    // Runs after both bounds are known to be non-negative. A unit that sets just latencyMin to 2.0
    // inherits latencyMax 1.5 and ends up with 1.5..2.0; a latencyMax of -1 beside latencyMin 0.5
    // is first raised to 0 and then swapped to 0..0.5.
    if (rule.latencyMin > rule.latencyMax) {
        warn("latencyMin above latencyMax, swapping them");
        std::swap(rule.latencyMin, rule.latencyMax);
    }
    return rule;
}

}  // namespace

void AdNetworkRules::Clear() {
    default_ = FillRule{};
    units_.clear();
}

// Earlier rules are cleared before the file is opened, so a file that has since vanished leaves
// the built-in defaults and not stale rules.
void AdNetworkRules::LoadFile(const std::filesystem::path& path) {
    Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // no rules file: the defaults serve every unit
    std::ostringstream text;
    text << in.rdbuf();
    LoadText(text.str(), path.string());
}

void AdNetworkRules::LoadText(std::string_view text, std::string_view source) {
    Clear();
    const std::string where = "Ad network rules " + std::string(source);
    std::string error;
    std::optional<json> parsed = engine::ParseJson(text, error);
    if (!parsed) {
        engine::Log::Error(where + ": not a JSON object (damaged at " + error +
                           "); using the default fill rules");
        return;
    }
    json& document = *parsed;
    if (!document.is_object()) {
        engine::Log::Error(where + ": not a JSON object; using the default fill rules");
        return;
    }
    // Must come before the units, since each of them starts from default_ as it stands after this
    // block.
    if (document.contains("default")) {
        if (document["default"].is_object()) {
            ReadRule(document["default"], default_, where + " default");
            default_ = Sanitised(default_, where + " default");
        } else {
            engine::Log::Error(where + ": \"default\" is not an object; ignored");
        }
    }
    if (!document.contains("units")) return;
    if (!document["units"].is_object()) {
        engine::Log::Error(where + ": \"units\" is not an object; ignored");
        return;
    }
    for (const auto& [unitId, object] : document["units"].items()) {
        const std::string unitWhere = where + " unit \"" + unitId + "\"";
        if (!object.is_object()) {
            engine::Log::Error(unitWhere + ": not an object; ignored");
            continue;
        }
        // With a default fillRate of 0.5, a unit that gives just an errorCode keeps 0.5. The
        // stored rule is a full copy, so a later SetDefault does not reach units already loaded.
        FillRule rule = default_;
        ReadRule(object, rule, unitWhere);
        units_[unitId] = Sanitised(std::move(rule), unitWhere);
    }
}

// The reference points into this object: Clear, and with it either load, destroys a unit's rule,
// and SetDefault overwrites the default in place. Copy the rule if it must outlive such a call.
const FillRule& AdNetworkRules::For(const std::string& adUnitId) const {
    auto it = units_.find(adUnitId);
    return it == units_.end() ? default_ : it->second;
}

void AdNetworkRules::SetDefault(FillRule rule) {
    default_ = Sanitised(std::move(rule), "Ad network default rule");
}

// Replaces the unit's whole rule; nothing is merged from the default here.
void AdNetworkRules::SetUnit(const std::string& adUnitId, FillRule rule) {
    units_[adUnitId] = Sanitised(std::move(rule), "Ad network rule for \"" + adUnitId + "\"");
}

}  // namespace platform
