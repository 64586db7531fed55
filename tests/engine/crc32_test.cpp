#include "engine/crc32.h"

#include <gtest/gtest.h>

namespace {

TEST(Crc32Test, MatchesTheStandardCheckValues) {
    EXPECT_EQ(engine::Crc32(""), 0u);
    EXPECT_EQ(engine::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(engine::Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // Continuing over pieces gives the whole run's value.
    EXPECT_EQ(engine::Crc32("56789", engine::Crc32("1234")), 0xCBF43926u);
}

}  // namespace
