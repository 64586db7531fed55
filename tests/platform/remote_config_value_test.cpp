/*
 * Pins down how the text of a config value converts to integer, boolean and floating point. The
 * As… accessors return nothing when the text does not fit the type, and the …Value accessors put
 * zero or false in its place.
 */
#include "platform/remote_config_value.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::RemoteConfigValue;

TEST(RemoteConfigValueTest, ConvertsTextAsRemoteConfigurationServicesDo) {
    struct Case {
        const char* text;
        std::optional<int64_t> asLong;
        std::optional<bool> asBoolean;
        std::optional<double> asDouble;
    };
    // Whole numbers convert whatever their notation, so "1e3" is 1000 but "1.5" has no integer.
    // INT64_MAX must come back exactly, which a detour through double would break by rounding up
    // to 2^63. Empty text is false as a boolean but not a number, and "nan" and "inf" are refused.
    const Case cases[] = {
        {"1", 1, true, 1.0},
        {"0", 0, false, 0.0},
        {"7", 7, std::nullopt, 7.0},
        {"-12", -12, std::nullopt, -12.0},
        {"+3", 3, std::nullopt, 3.0},
        {" 42 ", 42, std::nullopt, 42.0},
        {"2.0", 2, std::nullopt, 2.0},
        {"1e3", 1000, std::nullopt, 1000.0},
        {"1.5", std::nullopt, std::nullopt, 1.5},
        {"9223372036854775807", INT64_MAX, std::nullopt, 9223372036854775807.0},
        {"99999999999999999999", std::nullopt, std::nullopt, 1e20},
        {"true", std::nullopt, true, std::nullopt},
        {"TRUE", std::nullopt, true, std::nullopt},
        {"yes", std::nullopt, true, std::nullopt},
        {"On", std::nullopt, true, std::nullopt},
        {"false", std::nullopt, false, std::nullopt},
        {"off", std::nullopt, false, std::nullopt},
        {"", std::nullopt, false, std::nullopt},
        {"abc", std::nullopt, std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RemoteConfigValue v(c.text, RemoteConfigValue::Source::Remote);
        EXPECT_EQ(v.AsLong(), c.asLong);
        EXPECT_EQ(v.AsBoolean(), c.asBoolean);
        EXPECT_EQ(v.AsDouble(), c.asDouble);
        EXPECT_EQ(v.LongValue(), c.asLong.value_or(0));
        EXPECT_EQ(v.BooleanValue(), c.asBoolean.value_or(false));
        // The text is returned untouched, so " 42 " keeps its spaces.
        EXPECT_EQ(v.StringValue(), c.text);
    }
}

TEST(RemoteConfigValueTest, AbsentValueReadsAsZero) {
    // A default-constructed value acts as the result for a missing key.
    RemoteConfigValue v;
    EXPECT_EQ(v.source(), RemoteConfigValue::Source::Static);
    EXPECT_EQ(v.LongValue(), 0);
    EXPECT_FALSE(v.BooleanValue());
    EXPECT_EQ(v.StringValue(), "");
}

}  // namespace
