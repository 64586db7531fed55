/*
 * Fills four bytes per pixel with one shade, alpha included, and encodes them as PNG in memory.
 */
#include "test_pictures.h"

#include <vector>

#include "engine/net/picture.h"

namespace crosspromotest {

std::string TestPng(int width, int height, uint8_t shade) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, shade);
    return engine::Picture(width, height, std::move(rgba)).EncodePng();
}

}  // namespace crosspromotest
