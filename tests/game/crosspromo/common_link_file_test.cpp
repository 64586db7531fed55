/*
 * Pins the bytes that CommonLinkFile::Encode writes and Decode accepts: a fixed header, one string
 * record with its length in seven-bit groups, the text and an end byte. Encoding is compared with
 * bytes written out by hand and decoding by a round trip. A table of damaged files then checks
 * that a refusal gives an error and leaves the output text alone.
 */
#include "game/crosspromo/common_link_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::CommonLinkFile;

// Takes ints so that values such as 0xFF need no cast where they are written, and keeps zero
// bytes, at which a plain string literal would be cut off.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

const std::string kHeader = Bytes({0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});

TEST(CommonLinkFileTest, ShortTextHasTheSerializedStringLayout) {
    // "é" is two bytes of UTF-8: the length counts bytes, not characters.
    const std::string text = "{\"a\":\"\xC3\xA9\"}";
    ASSERT_EQ(text.size(), 10u);
    const std::string expected = kHeader + Bytes({6, 1, 0, 0, 0, 10}) + text + Bytes({11});
    EXPECT_EQ(CommonLinkFile::Encode(text), expected);
}

TEST(CommonLinkFileTest, LengthsFrom128OnTakeMoreGroupsOfSevenBits) {
    const std::string text(200, 'x');  // 200 = 0b1'1001000: groups 0x48 | 0x80, then 0x01
    EXPECT_EQ(CommonLinkFile::Encode(text),
              kHeader + Bytes({6, 1, 0, 0, 0, 0xC8, 0x01}) + text + Bytes({11}));
    // Lowest group first: 20000 = 32 + 28 * 128 + 1 * 16384, so 0x20 and 0x1C gain the 0x80 "more
    // follows" bit and the last group, 0x01, goes without.
    const std::string big(20000, 'y');  // 20000 = 0x4E20: 0xA0, 0x9C, 0x01
    EXPECT_EQ(CommonLinkFile::Encode(big).substr(kHeader.size(), 8),
              Bytes({6, 1, 0, 0, 0, 0xA0, 0x9C, 0x01}));
}

TEST(CommonLinkFileTest, DecodeGivesBackWhatWasEncoded) {
    for (const std::string& text : {std::string(), std::string("{}"), std::string(300, 'z')}) {
        // The preset value gives the empty text a meaning: Decode has to replace "stale" with
        // nothing.
        std::string decoded = "stale", error;
        ASSERT_TRUE(CommonLinkFile::Decode(CommonLinkFile::Encode(text), decoded, error)) << error;
        EXPECT_EQ(decoded, text);
    }
}

struct DamagedFile {
    const char* name;
    std::string bytes;
};

class CommonLinkFileDamageTest : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(CommonLinkFileDamageTest, IsRefused) {
    std::string text = "untouched", error;
    EXPECT_FALSE(CommonLinkFile::Decode(GetParam().bytes, text, error));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(error.empty());
}

const std::string kGood = CommonLinkFile::Encode("{\"interstitialGamesList\":{}}");

// LengthPastTheEnd claims 127 + 127 * 128 + 3 * 16384 = 65535 bytes where two follow.
// LengthPast31Bits sets 4 * 7 + 4 = 32 bits, one more than a signed 32-bit length can hold.
// TextCutShort loses the end byte and four bytes of text.
INSTANTIATE_TEST_SUITE_P(
    Files, CommonLinkFileDamageTest,
    ::testing::Values(
        DamagedFile{"Empty", ""}, DamagedFile{"HeaderCutShort", kGood.substr(0, 9)},
        DamagedFile{"NotAHeaderRecord", Bytes({7}) + kGood.substr(1)},
        DamagedFile{"OtherVersion", kHeader.substr(0, 9) + Bytes({2, 0, 0, 0, 0, 0, 0, 0}) +
                                        kGood.substr(kHeader.size())},
        // An array record where the string should be: not a single string.
        DamagedFile{"ArrayRecord", kHeader + Bytes({7, 1, 0, 0, 0, 0, 1, 0, 0, 0, 11})},
        DamagedFile{"StringOfAnotherObject", kHeader + Bytes({6, 2, 0, 0, 0, 0, 11})},
        DamagedFile{"LengthPastTheEnd",
                    kHeader + Bytes({6, 1, 0, 0, 0, 0xFF, 0xFF, 0x03}) + "{}" + Bytes({11})},
        DamagedFile{"LengthOfSixGroups",
                    kHeader + Bytes({6, 1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        DamagedFile{"LengthPast31Bits",
                    kHeader + Bytes({6, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
        DamagedFile{"TextCutShort", kGood.substr(0, kGood.size() - 5)},
        DamagedFile{"NoEndRecord", kGood.substr(0, kGood.size() - 1)},
        DamagedFile{"BytesAfterTheEnd", kGood + "x"},
        DamagedFile{"TwoStrings",
                    kGood.substr(0, kGood.size() - 1) + Bytes({6, 2, 0, 0, 0, 0, 11})}),
    [](const ::testing::TestParamInfo<DamagedFile>& caseInfo) { return caseInfo.param.name; });

}  // namespace
