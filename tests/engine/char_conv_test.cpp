#include "engine/char_conv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// The stand-ins are checked against the standard library where it has the floating-point
// overloads (the desktop's); the browser build uses them in their place.
#if defined(__cpp_lib_to_chars)

namespace {

struct Parsed {
    std::errc ec;
    size_t consumed;
    double value;
};

template <class T, class Parse>
Parsed ParseWith(const std::string& text, Parse parse) {
    T value = T(-12345);  // left alone on failure
    const auto r = parse(text.data(), text.data() + text.size(), value);
    return {r.ec, static_cast<size_t>(r.ptr - text.data()), static_cast<double>(value)};
}

void ExpectSame(const Parsed& fallback, const Parsed& standard, const std::string& text) {
    EXPECT_EQ(fallback.ec, standard.ec) << "'" << text << "'";
    EXPECT_EQ(fallback.consumed, standard.consumed) << "'" << text << "'";
    if (std::isnan(standard.value)) {
        EXPECT_TRUE(std::isnan(fallback.value)) << "'" << text << "'";
    } else {
        EXPECT_EQ(fallback.value, standard.value) << "'" << text << "'";
    }
}

// The stand-in parser reads what the standard one reads, stops where it stops, and leaves the
// value alone where it fails, for the texts that the game's settings and scripts meet.
TEST(CharConv, FallbackParsesAsTheStandardLibrary) {
    const char* texts[] = {
        "0",   "1",         "-2.5", "18",    "3.25e2", "1e-5",
        ".5",  "5.",        "007",  "1e400", "-1e400", "1e-400",
        "inf", "-Infinity", "nan",  "",      " 1",     "+1",
        "-",   "--1",       "0x1A", "-0x2",  "1.5abc", "e5",
        "1e",  "1e+",       "abc",  "2.0 ",  "0.1",    "123456789012345678901234567890"};
    for (const char* t : texts) {
        const std::string text = t;
        ExpectSame(
            ParseWith<double>(text, [](auto a, auto b,
                                       double& v) { return engine::fallback::FromChars(a, b, v); }),
            ParseWith<double>(text,
                              [](auto a, auto b, double& v) { return std::from_chars(a, b, v); }),
            text);
        ExpectSame(
            ParseWith<float>(text, [](auto a, auto b,
                                      float& v) { return engine::fallback::FromChars(a, b, v); }),
            ParseWith<float>(text,
                             [](auto a, auto b, float& v) { return std::from_chars(a, b, v); }),
            text);
    }
}

// Only the given range is read, even where the text goes on.
TEST(CharConv, FallbackReadsOnlyItsRange) {
    const char text[] = "12345";
    double v = 0;
    const auto r = engine::fallback::FromChars(text, text + 2, v);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(r.ptr, text + 2);
    EXPECT_EQ(v, 12.0);
}

// The stand-in printer writes the shortest text that reads back, as the standard one does.
TEST(CharConv, FallbackPrintsTheShortestRoundTrip) {
    const float values[] = {0.f,   1.f,     18.f,       -3.f,
                            0.5f,  0.1f,    2.25f,      100.f,
                            1e-5f, 1e20f,   3.3333f,    99.9f,
                            -0.0f, 1234.5f, 16777216.f, std::numeric_limits<float>::infinity()};
    for (float value : values) {
        char a[64], b[64];
        const auto fa = engine::fallback::ToChars(a, a + sizeof a, value);
        const auto fb = std::to_chars(b, b + sizeof b, value);
        ASSERT_EQ(fa.ec, std::errc());
        EXPECT_EQ(std::string(a, fa.ptr), std::string(b, fb.ptr)) << value;
    }
    char tiny[2];
    EXPECT_EQ(engine::fallback::ToChars(tiny, tiny + sizeof tiny, 1234.f).ec,
              std::errc::value_too_large);
}

}  // namespace

#endif
