/*
 * Feeds JSON text to ParseJson and numbers to NarrowNumber, and compares each result with one
 * written out or computed by the JSON library. A parse gives either a document or nothing plus a
 * message in the caller's error string, so a failing case checks both the missing result and the
 * exact wording. Nesting is limited by an optional depth argument, tested on both sides of the
 * limit. The narrowing cases sit on the edges of the target types, where a plain cast would be
 * undefined or would change the value.
 */
#include "engine/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using engine::NarrowNumber;
using engine::ParseJson;
using Json = nlohmann::json;

TEST(ParseJsonTest, ReadsWhatTheLibraryReads) {
    const std::string text =
        R"({"a": [1, -2, 18446744073709551615, 2.5, "x", true, null, {}], "b": {"c": {}}, "a2": 1})";
    std::string error;
    const auto document = ParseJson(text, error);
    // An ASSERT, because the next lines dereference the document and must not run without one.
    ASSERT_TRUE(document) << error;
    EXPECT_EQ(*document, Json::parse(text));
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer and not exact as a
    // double, so it has to stay unsigned.
    EXPECT_TRUE((*document)["a"][2].is_number_unsigned());

    // Member order kept for the ordered kind, the last of a repeated key winning as in the library.
    const auto ordered = ParseJson<nlohmann::ordered_json>(R"({"z": 1, "a": 2, "z": 3})", error);
    ASSERT_TRUE(ordered) << error;
    EXPECT_EQ(ordered->dump(), R"({"z":3,"a":2})");
}

// Every fault of the library is a message naming the line, the column and the value's pointer.
TEST(ParseJsonTest, AnyFaultNamesThePlace) {
    // Rows that leave out maxDepth take the parser's default; the last row alone sets it.
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // the whole message
        int maxDepth = engine::kMaxJsonDepth;
    };
    // Columns count from 1 and point at the last character read: in [-1e400] the final 0 is the
    // seventh. Input that ends early reports one past its end, so the 12 characters of the
    // truncated row give column 13. Pointers escape / as ~1 and ~ as ~0, and are left out while no
    // member or element has been entered. In the last row the object and two arrays use up the
    // limit of 3, so the array at /a/0/0 is refused.
    const Case cases[] = {
        {"number beyond double", "{\"objects\": [{}, {\"seed\":\n  1e999}]}",
         "line 2, column 7 (/objects/1/seed): number overflow parsing '1e999'"},
        {"negative number beyond double", "[-1e400]",
         "line 1, column 7 (/0): number overflow parsing '-1e400'"},
        {"syntax error", "{\"a\": [1, 2,, 3]}",
         "line 1, column 13 (/a/2): syntax error while parsing value - unexpected ','; expected "
         "'[', '{', or a literal"},
        {"truncated", "{\"a\": {\"b\": ",
         "line 1, column 13 (/a/b): syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {"before any member", "{]",
         "line 1, column 2: syntax error while parsing object key - unexpected ']'; expected "
         "string literal"},
        {"trailing text", "{} x",
         "line 1, column 4: syntax error while parsing value - invalid literal; last read: '{} x'; "
         "expected end of input"},
        {"keys with ~ and /", R"({"a/b": {"c~d": nan}})",
         "line 1, column 18 (/a~1b/c~0d): syntax error while parsing value - invalid literal; "
         "last read: '\"c~d\": na'"},
        {"empty", "",
         "line 1, column 1: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"too deep", R"({"a": [[[1]]]})",
         "/a/0/0: nested too deeply (more than 3 arrays and objects)", 3},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, error, c.maxDepth)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(ParseJsonTest, DeepNestingIsRefusedByDefault) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string error;
    EXPECT_FALSE(ParseJson(deep, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
    // Exactly the limit is still accepted; one level more is not.
    const std::string shallow =
        std::string(engine::kMaxJsonDepth, '[') + std::string(engine::kMaxJsonDepth, ']');
    EXPECT_TRUE(ParseJson(shallow, error)) << error;
}

TEST(NarrowNumberTest, TakesOnlyWhatTheTypeHolds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::optional<int> asInt;
        std::optional<float> asFloat;
    };
    // Fractions are cut toward zero before the range is judged: 2147483647.9 becomes the largest
    // int and -2147483648.9 the smallest, while the next whole numbers outward are refused. For
    // float, rounding is accepted and so is underflow (1e-50 gives 0), but 3.5e38 lies past the
    // largest finite value. Infinity and NaN are refused for both types.
    const Case cases[] = {
        {5.0e55, std::nullopt, std::nullopt},
        {-5.0e55, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt},
        {inf, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt},
        {2147483647.9, 2147483647, 2147483648.f},
        {2147483648.0, std::nullopt, 2147483648.f},
        {-2147483648.9, -2147483647 - 1, -2147483648.f},
        {-2147483649.0, std::nullopt, -2147483649.f},
        {17.9, 17, 17.9f},
        {-0.5, 0, -0.5f},
        {3.5e38, std::nullopt, std::nullopt},
        {1e-50, 0, 0.f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NarrowNumber<int>(c.value), c.asInt) << c.value;
        EXPECT_EQ(NarrowNumber<float>(c.value), c.asFloat) << c.value;
    }
    EXPECT_EQ(NarrowNumber<int>(std::numeric_limits<float>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(NarrowNumber<int>(1e20f), std::nullopt);
    // For an unsigned type a whole negative number is out of range and must not wrap to
    // 4294967295.
    EXPECT_EQ(NarrowNumber<uint32_t>(-1.0), std::nullopt);
    EXPECT_EQ(NarrowNumber<uint32_t>(4294967295.0), 4294967295u);
    // Integer sources are checked too: the low 32 bits of 2^40 are zero, so an unchecked cast
    // would turn it into a believable 0.
    EXPECT_EQ(NarrowNumber<int>(int64_t{1} << 40), std::nullopt);
    EXPECT_EQ(NarrowNumber<int>(uint64_t{1} << 63), std::nullopt);
    EXPECT_EQ(NarrowNumber<int64_t>(9.3e18), std::nullopt);
    // -2^63 is exact as a double and is the smallest int64_t, so the lower bound is included,
    // whereas 9.3e18 above exceeds 2^63 - 1, about 9.22e18.
    EXPECT_EQ(NarrowNumber<int64_t>(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
}

}  // namespace
