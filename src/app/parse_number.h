#pragma once

#include <charconv>
#include <string_view>

namespace app {

// The whole of `text` as a number (no sign for unsigned types, no spaces); false otherwise.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace app
