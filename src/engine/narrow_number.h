#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

// `value` as a T when T holds it (a whole type takes the whole part); nothing for NaN, infinities
// and values beyond T's range.
template <class T, class From>
std::optional<T> NarrowNumber(From value) {
    static_assert(std::is_arithmetic_v<T> && std::is_arithmetic_v<From>);
    if constexpr (std::is_integral_v<From>) {
        if constexpr (std::is_integral_v<T>) {
            if (!std::in_range<T>(value)) return std::nullopt;
        }
        return static_cast<T>(value);
    } else if constexpr (std::is_integral_v<T>) {
        if (!std::isfinite(value)) return std::nullopt;
        // Powers of two are exact in every floating type, so these bounds are.
        const From whole = std::trunc(value);
        const From upper = std::ldexp(From(1), std::numeric_limits<T>::digits);
        const From lower = std::is_signed_v<T> ? -upper : From(0);
        if (!(whole >= lower && whole < upper)) return std::nullopt;
        return static_cast<T>(whole);
    } else {
        if (!std::isfinite(value)) return std::nullopt;
        if constexpr (sizeof(T) < sizeof(From)) {
            if (std::fabs(value) > static_cast<From>(std::numeric_limits<T>::max()))
                return std::nullopt;
        }
        return static_cast<T>(value);
    }
}

}  // namespace engine
