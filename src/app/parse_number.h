#pragma once

#include <string_view>

#include "engine/char_conv.h"

namespace app {

// The whole of `text` as a number (no sign for unsigned types, no spaces); false otherwise.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::FromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace app
