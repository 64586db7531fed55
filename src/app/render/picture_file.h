#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
};

// A PNG or JPEG asset by its path from the assets folder; nothing, with the reason in `error`,
// when it is missing or cannot be decoded.
std::optional<Picture> LoadPictureAsset(const std::string& path, std::string& error);

// Writes `picture` as a PNG file; false when it cannot.
bool WritePng(const std::string& file, Picture picture);

}  // namespace app
