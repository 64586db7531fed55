/*
 * Checks how CrossPromotionData::Parse turns the JSON data file into a list of interstitial games,
 * a list of banner games and a banner refresh time. Fields are matched by name, absent ones keep
 * defaults and unknown ones are passed over. A table of unfitting documents checks that Parse
 * throws a std::runtime_error whose message tells where the trouble is.
 */
#include "game/crosspromo/cross_promotion_data.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using game::CrossPromotionData;

TEST(CrossPromotionDataTest, ReadsTheFieldsByName) {
    // Unknown keys sit both inside an entry ("extra") and at the root ("somethingElse"); neither
    // may disturb the fields around it.
    const CrossPromotionData data = CrossPromotionData::Parse(R"({
        "interstitialGamesList": {"interstitialDataList": [
            {"bundleID": "com.a", "portraitImagePath": "http://h/a-p.png",
             "landscapeImagePath": "http://h/a-l.png", "extra": 1}]},
        "bannerGamesList": {"bannerRefreshTime": 25, "bannerDataList": [{"bundleID": "com.b"}]},
        "somethingElse": [1, 2]
    })");
    ASSERT_EQ(data.interstitialGamesList.interstitialDataList.size(), 1u);
    const auto& a = data.interstitialGamesList.interstitialDataList[0];
    EXPECT_EQ(a.bundleID, "com.a");
    EXPECT_EQ(a.portraitImagePath, "http://h/a-p.png");
    EXPECT_EQ(a.landscapeImagePath, "http://h/a-l.png");
    EXPECT_EQ(data.bannerGamesList.bannerRefreshTime, 25);
    ASSERT_EQ(data.bannerGamesList.bannerDataList.size(), 1u);
    EXPECT_EQ(data.bannerGamesList.bannerDataList[0].bundleID, "com.b");
    // This entry gives only a bundleID, so a path left out reads as empty text and is no error.
    EXPECT_EQ(data.bannerGamesList.bannerDataList[0].portraitImagePath, "");
}

TEST(CrossPromotionDataTest, AbsentFieldsKeepTheirDefaults) {
    const CrossPromotionData data = CrossPromotionData::Parse("{}");
    EXPECT_TRUE(data.interstitialGamesList.interstitialDataList.empty());
    EXPECT_TRUE(data.bannerGamesList.bannerDataList.empty());
    EXPECT_EQ(data.bannerGamesList.bannerRefreshTime, 10);
}

struct BadDocument {
    const char* name;
    const char* json;
    // Looked up as a part of the message, so the wording around it is free to change.
    const char* named;  // what the message must name
};

class CrossPromotionDataRefusalTest : public ::testing::TestWithParam<BadDocument> {};

TEST_P(CrossPromotionDataRefusalTest, NamesWhatDoesNotFit) {
    // A try block and not EXPECT_THROW, because the message is checked too; an exception of
    // another type is not caught here and fails the test.
    try {
        CrossPromotionData::Parse(GetParam().json);
        FAIL() << "parsed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().named), std::string::npos) << e.what();
    }
}

// List positions in the messages count from 0, so the second banner entry is bannerDataList[1].
// 4294967296 is 2^32, a valid number that 32 bits cannot hold, while 1e999 is beyond a double and
// already fails as JSON. A null path is refused although an absent one is fine. The deep nesting
// sits under an unknown key, so the depth limit also covers parts that are never read.
INSTANTIATE_TEST_SUITE_P(
    Documents, CrossPromotionDataRefusalTest,
    ::testing::Values(
        BadDocument{"NotJson", "<html>", "not JSON"},
        BadDocument{"TruncatedJson", R"({"interstitialGamesList": {"interstit)", "not JSON"},
        BadDocument{"NumberBeyondDouble", R"({"bannerGamesList": {"bannerRefreshTime": 1e999}})",
                    "not JSON at line 1, column 47 (/bannerGamesList/bannerRefreshTime): number "
                    "overflow parsing '1e999'"},
        BadDocument{"RootIsAList", "[]", "the document"},
        BadDocument{"ListIsAText", R"({"interstitialGamesList": {"interstitialDataList": "x"}})",
                    "interstitialGamesList.interstitialDataList"},
        BadDocument{"BundleIsANumber",
                    R"({"interstitialGamesList": {"interstitialDataList": [{"bundleID": 7}]}})",
                    "interstitialGamesList.interstitialDataList[0].bundleID"},
        BadDocument{"EntryIsAText",
                    R"({"bannerGamesList": {"bannerDataList": [{"bundleID": "a"}, "b"]}})",
                    "bannerGamesList.bannerDataList[1]"},
        BadDocument{"RefreshIsAText", R"({"bannerGamesList": {"bannerRefreshTime": "10"}})",
                    "bannerGamesList.bannerRefreshTime"},
        BadDocument{"RefreshPast32Bits",
                    R"({"bannerGamesList": {"bannerRefreshTime": 4294967296}})",
                    "bannerGamesList.bannerRefreshTime"},
        BadDocument{"ImagePathIsNull",
                    R"({"bannerGamesList": {"bannerDataList": [{"portraitImagePath": null}]}})",
                    "bannerGamesList.bannerDataList[0].portraitImagePath"},
        BadDocument{"NestedTooDeeply",
                    R"({"x": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
                    "nested too deeply"}),
    [](const ::testing::TestParamInfo<BadDocument>& caseInfo) { return caseInfo.param.name; });

}  // namespace
