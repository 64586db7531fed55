/*
 * Checks how ad fill rules are read from JSON: what a unit inherits, how bad values are replaced
 * and what is logged about it. Each test loads text or a file into its own rules object and reads
 * the effective rule of a unit back through For. The log is shared by the whole process, so it is
 * cleared before the lines of a test are judged.
 */
#include "platform/ad_network_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace platform {
namespace {

class AdNetworkRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
    }
    AdNetworkRules rules_;
};

// A field is looked up in the unit, then in the file's default, then in the built-in rule. Here
// fillRate comes from the unit, the latencies and message from the default, and errorCode 3 from
// the built-in rule, as neither part names it.
TEST_F(AdNetworkRulesTest, UnitRulesTakeWhatTheyLeaveOutFromTheDefault) {
    rules_.LoadText(R"({
        "default": { "fillRate": 0.5, "latencyMin": 0.2, "latencyMax": 0.3, "errorMessage": "Nope." },
        "units": { "u": { "fillRate": 1.0 } }
    })",
                    "test");
    const FillRule& unit = rules_.For("u");
    EXPECT_EQ(unit.fillRate, 1.0);
    EXPECT_EQ(unit.latencyMin, 0.2);
    EXPECT_EQ(unit.latencyMax, 0.3);
    EXPECT_EQ(unit.errorCode, 3);
    EXPECT_EQ(unit.errorMessage, "Nope.");
    // A unit the file does not list gets the file's default as a whole.
    EXPECT_EQ(rules_.For("other").fillRate, 0.5);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(AdNetworkRulesTest, BadInputIsLoggedAndFallsBackToSafeValues) {
    struct Case {
        const char* name;
        const char* json;
        const char* logged;
        FillRule expected;  // the rule of unit "u"
    };
    // Text that does not parse to an object is rejected whole, and 1e999 belongs here because the
    // parser itself overflows. A field of the wrong type or size keeps its default: 10000000000
    // parses but does not fit 32 bits. Numbers out of range are clamped, 3 to 1.0 and -1 to 0.0,
    // and latencies 2 and 1 become 1 and 2.
    const std::vector<Case> cases = {
        {"damaged file", R"({ "default": { "fillRate": )", "not a JSON object", FillRule{}},
        {"not an object", R"([1, 2])", "not a JSON object", FillRule{}},
        {"field of the wrong type", R"({ "units": { "u": { "fillRate": "high" } } })",
         "\"fillRate\" is not a number", FillRule{}},
        {"fill rate above one", R"({ "units": { "u": { "fillRate": 3 } } })", "outside 0..1",
         FillRule{1.0, 0.5, 1.5, 3, "No fill."}},
        {"negative fill rate", R"({ "units": { "u": { "fillRate": -1 } } })", "outside 0..1",
         FillRule{0.0, 0.5, 1.5, 3, "No fill."}},
        {"latencies the wrong way round",
         R"({ "units": { "u": { "latencyMin": 2, "latencyMax": 1 } } })", "swapping",
         FillRule{0.8, 1.0, 2.0, 3, "No fill."}},
        {"unit that is not an object", R"({ "units": { "u": 5 } })", "not an object; ignored",
         FillRule{}},
        {"number beyond double", R"({ "units": { "u": { "fillRate": 1e999 } } })",
         "Ad network rules test: not a JSON object (damaged at line 1, column 37 "
         "(/units/u/fillRate): number overflow parsing '1e999'); using the default fill rules",
         FillRule{}},
        {"error code past 32 bits", R"({ "units": { "u": { "errorCode": 10000000000 } } })",
         "\"errorCode\" is not a 32-bit integer; keeping 3", FillRule{}},
    };
    for (const Case& c : cases) {
        // Several cases expect the same words, so a line left by the case before could satisfy the
        // check.
        engine::Log::ClearCaptured();
        // All cases load into one object, so each load also has to replace the rule the previous
        // case left for "u".
        rules_.LoadText(c.json, "test");
        EXPECT_TRUE(engine::Log::Contains(c.logged)) << c.name;
        const FillRule& rule = rules_.For("u");
        EXPECT_EQ(rule.fillRate, c.expected.fillRate) << c.name;
        EXPECT_EQ(rule.latencyMin, c.expected.latencyMin) << c.name;
        EXPECT_EQ(rule.latencyMax, c.expected.latencyMax) << c.name;
        EXPECT_EQ(rule.errorCode, c.expected.errorCode) << c.name;
        EXPECT_EQ(rule.errorMessage, c.expected.errorMessage) << c.name;
    }
}

TEST_F(AdNetworkRulesTest, MissingFileMeansDefaultsWithoutComplaint) {
    // Gives the load something to remove: the unit's fill rate of 0.0 must be back at the built-in
    // 0.8 afterwards.
    rules_.SetUnit("u", FillRule{0.0, 0.1, 0.1, 3, "x"});
    rules_.LoadFile("/nonexistent/folder/ad_network_rules.json");
    EXPECT_EQ(rules_.For("u").fillRate, 0.8);
    EXPECT_TRUE(engine::Log::Captured().empty());
}

}  // namespace
}  // namespace platform
