/*
 * Converts the stored text to numbers and booleans. The conversions trim the text first and must
 * match all that is left, so "12abc" gives no value instead of 12. AsLong falls back on AsDouble
 * for whole numbers written as reals.
 */
#include "platform/remote_config_value.h"

#include <cmath>
#include <string_view>

#include "engine/char_conv.h"

namespace platform {
namespace {

std::string_view Trimmed(const std::string& text) {
    std::string_view v(text);
    while (!v.empty() &&
           (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r')) {
        v.remove_prefix(1);
    }
    while (!v.empty() &&
           (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r')) {
        v.remove_suffix(1);
    }
    return v;
}

// Only `a` is lowered, so `b` has to be lower case already, as the word lists in AsBoolean are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<double> RemoteConfigValue::AsDouble() const {
    std::string_view v = Trimmed(text_);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    double d = 0;
    auto [end, ec] = engine::FromChars(v.data(), v.data() + v.size(), d);
    // Success needs the whole text consumed and a finite result, which rules out infinities and
    // NaN.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) {
        return std::nullopt;
    }
    return d;
}

std::optional<int64_t> RemoteConfigValue::AsLong() const {
    std::string_view v = Trimmed(text_);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    // The integer form is tried first because a double cannot hold every integer above 2^53
    // exactly.
    int64_t n = 0;
    auto [end, ec] = engine::FromChars(v.data(), v.data() + v.size(), n);
    if (!v.empty() && ec == std::errc() && end == v.data() + v.size()) return n;
    // "2.0" or "1e3": a whole number written as a real one.
    std::optional<double> d = AsDouble();
    // The bounds are -2^63 and 2^63, the upper one excluded, as casting a double outside them is
    // undefined. "1e3" gives 1000, while "2.5" and "1e19" give nothing.
    if (d && std::trunc(*d) == *d && *d >= -9.2233720368547748e18 && *d < 9.2233720368547748e18) {
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<bool> RemoteConfigValue::AsBoolean() const {
    std::string_view v = Trimmed(text_);
    for (std::string_view t : {"1", "true", "t", "yes", "y", "on"}) {
        if (EqualsIgnoringCase(v, t)) return true;
    }
    for (std::string_view f : {"0", "false", "f", "no", "n", "off", ""}) {
        if (EqualsIgnoringCase(v, f)) return false;
    }
    return std::nullopt;
}

}  // namespace platform
