/*
 * Turns the cross-promotion JSON text into typed data, checking each value it reads. Parse handles
 * the two top-level sections, and ReadMember picks the Read overload that matches the type of the
 * target field. A path is built up on the way down, so an error names the exact value at fault.
 * Absent members keep their defaults, while a present member of the wrong type throws
 * std::runtime_error.
 */
#include "game/crosspromo/cross_promotion_data.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/json_text.h"

namespace game {
namespace {

using Json = nlohmann::json;

// Never returns, so the readers can go straight on to use the value after a failed check.
[[noreturn]] void Mismatch(const std::string& path, const char* expected) {
    throw std::runtime_error("cross promotion data: " + path + " is not " + expected);
}

// The member `name` of `object`, or null when it is absent.
const Json* Member(const Json& object, const char* name) {
    // In this library find also gives end() for a value that is not an object, so callers check
    // the shape first; otherwise a wrong type would pass as an absent member.
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

void Read(const Json& j, const std::string& path, std::string& out) {
    if (!j.is_string()) Mismatch(path, "a string");
    out = j.get<std::string>();
}

void Read(const Json& j, const std::string& path, int32_t& out) {
    // A number written with a fraction, such as 5.0, is rejected even when its value is whole.
    if (!j.is_number_integer()) Mismatch(path, "a whole number");
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would become
    // -1 and seem to fit. 3000000000 is refused because it is above 2147483647.
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                                             : j.get<int64_t>() >= kMin && j.get<int64_t>() <= kMax;
    if (!fits) Mismatch(path, "a 32-bit whole number");
    out = j.get<int32_t>();
}

// Declared ahead because the list reader below calls it, while its definition needs ReadMember,
// which comes later.
void ReadEntry(const Json& j, const std::string& path, CrossPromotionEntry& out);

template <class T>
void Read(const Json& j, const std::string& path, std::vector<T>& out) {
    if (!j.is_array()) Mismatch(path, "a list");
    // Replaces the whole list with default entries first, so members missing from an element keep
    // their defaults. A bad third element is reported with a path such as
    // bannerGamesList.bannerDataList[2].bundleID.
    out.assign(j.size(), T{});
    for (size_t i = 0; i < j.size(); ++i)
        ReadEntry(j[i], path + "[" + std::to_string(i) + "]", out[i]);
}

// Reads `name` of `object` into `out` when present.
template <class T>
void ReadMember(const Json& object, const std::string& path, const char* name, T& out) {
    // A JSON null counts as present, so it fails the type check instead of keeping the default.
    if (const Json* j = Member(object, name))
        Read(*j, path.empty() ? name : path + "." + name, out);
}

void RequireObject(const Json& j, const std::string& path) {
    // The root has an empty path, so the message needs a name for it.
    if (!j.is_object()) Mismatch(path.empty() ? "the document" : path, "an object");
}

void ReadEntry(const Json& j, const std::string& path, CrossPromotionEntry& out) {
    RequireObject(j, path);
    ReadMember(j, path, "bundleID", out.bundleID);
    ReadMember(j, path, "portraitImagePath", out.portraitImagePath);
    ReadMember(j, path, "landscapeImagePath", out.landscapeImagePath);
}

}  // namespace

CrossPromotionData CrossPromotionData::Parse(std::string_view json) {
    // The file comes from a server: a bound on nesting keeps a hostile one from exhausting the
    // stack, far above the three levels the layout uses.
    constexpr int kMaxDepth = 16;
    std::string error;
    const std::optional<Json> parsed = engine::ParseJson(json, error, kMaxDepth);
    if (!parsed) throw std::runtime_error("cross promotion data is not JSON at " + error);
    const Json& root = *parsed;
    RequireObject(root, "");
    // Filled locally and returned at the end, so a throw part-way gives the caller no half-read
    // data.
    CrossPromotionData data;
    if (const Json* list = Member(root, "interstitialGamesList")) {
        RequireObject(*list, "interstitialGamesList");
        ReadMember(*list, "interstitialGamesList", "interstitialDataList",
                   data.interstitialGamesList.interstitialDataList);
    }
    if (const Json* list = Member(root, "bannerGamesList")) {
        RequireObject(*list, "bannerGamesList");
        ReadMember(*list, "bannerGamesList", "bannerRefreshTime",
                   data.bannerGamesList.bannerRefreshTime);
        ReadMember(*list, "bannerGamesList", "bannerDataList", data.bannerGamesList.bannerDataList);
    }
    return data;
}

}  // namespace game
