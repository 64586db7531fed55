#pragma once

#include <cstdint>
#include <string>

namespace crosspromotest {

// PNG file bytes of a plain picture (the decoder's picture type stays out of the test files that
// use image widgets, since the two share a name).
std::string TestPng(int width, int height, uint8_t shade = 128);

}  // namespace crosspromotest
