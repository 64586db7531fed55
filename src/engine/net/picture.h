#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Bounds on an image taken from outside (a download, a cache file): checked on the header before
// any pixel memory is allocated.
struct PictureLimits {
    size_t maxBytes = 8u << 20;
    int maxWidth = 4096;
    int maxHeight = 4096;
};

// An 8-bit RGBA picture, rows top to bottom.
class Picture {
  public:
    Picture() = default;
    // `rgba` must hold width * height * 4 bytes; anything else gives an empty image.
    Picture(int width, int height, std::vector<uint8_t> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // Decodes PNG or JPEG bytes; any other format, a damaged or truncated file, or one past the
    // limits gives no image and the reason in `error`.
    static std::optional<Picture> Decode(std::string_view bytes, std::string& error,
                                       const PictureLimits& limits = {});
    // PNG file bytes; empty for an empty image.
    std::string EncodePng() const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
