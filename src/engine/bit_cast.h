#pragma once

#include <type_traits>

namespace engine {

// std::bit_cast, which libc++ 13 (the browser build's) lacks; GCC and clang share the builtin.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To BitCast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

}  // namespace engine
