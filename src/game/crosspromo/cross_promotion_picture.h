#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

// Cross-promotion pictures taken from outside (a download or the cache), decoded within bounds
// on their bytes and dimensions.
class CrossPromotionPicture {
  public:
    static constexpr size_t MaxFileBytes = 4u << 20;
    static constexpr int MaxDimension = 2048;

    // Decodes PNG or JPEG `bytes` into its size and, when `png` is given, its PNG re-encoding;
    // false with the reason in `error` for anything else.
    static bool Decode(std::string_view bytes, int& width, int& height, std::string* png,
                       std::string& error);
};

}  // namespace game
