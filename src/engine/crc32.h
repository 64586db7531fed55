#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// CRC-32 as zip and PNG use it (reflected polynomial 0xEDB88320). Pass an earlier result as
// `crc` to continue over data that arrives in pieces.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace engine
