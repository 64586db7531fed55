/*
 * Checks how `app::Font` turns text into placed glyph quads, and how it decodes UTF-8. The layout
 * tests share a font loaded once per suite, ask `AtlasFor` for a pixel size and pass that atlas to
 * `Layout`. They judge the result by the number of quads or by the box around them, with some
 * slack, so they do not depend on exact glyph positions. The decoding tests call a static function
 * and need no font.
 */
#include "app/render/font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Align = engine::Text::Alignment;

class FontTest : public testing::Test {
  protected:
    // `FontAlignment` inherits these static hooks, so each of the two suites loads and deletes its
    // own font in turn through the one `font_` pointer.
    static void SetUpTestSuite() {
        font_ = new app::Font;
        ASSERT_TRUE(
            font_->Load(std::string(CURBSIDE_DEFAULT_ASSETS_DIR) + "/Fonts/DejaVuSans.ttf"));
    }
    static void TearDownTestSuite() { delete font_; }

    static engine::Rect Bounds(const std::vector<app::Font::Placed>& glyphs) {
        // Starts inside out, so the first glyph sets both corners. An empty list returns this
        // inverted box, with min above max.
        engine::Rect b{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const auto& g : glyphs) {
            b.min = glm::min(b.min, g.rect.min);
            b.max = glm::max(b.max, g.rect.max);
        }
        return b;
    }

    static app::Font* font_;
};

app::Font* FontTest::font_ = nullptr;

// 400 wide and 200 high, with its centre at (300, 300).
const engine::Rect kBox{{100.f, 200.f}, {500.f, 400.f}};  // screen pixels, y down

struct AlignCase {
    const char* name;
    Align alignment;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 top, 1 middle, 2 bottom
};

class FontAlignment : public FontTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(FontAlignment, PlacesTheTextAtItsCornerOrCentre) {
    app::Font::Atlas& atlas = font_->AtlasFor(32.f);
    const auto glyphs = font_->Layout("Level 12", kBox, GetParam().alignment, atlas);
    // Eight characters less the space.
    ASSERT_EQ(glyphs.size(), 7u);  // the space has no quad
    const engine::Rect b = Bounds(glyphs);
    // Small against the box, whose edges lie 200 and 100 pixels from its centre, so a wrong column
    // or row cannot pass.
    const float slack = 8.f;  // side bearings and the line's ascent above capitals
    switch (GetParam().column) {
        case 0:
            EXPECT_NEAR(b.min.x, kBox.min.x, slack);
            break;
        case 1:
            EXPECT_NEAR(b.center().x, kBox.center().x, slack);
            break;
        default:
            EXPECT_NEAR(b.max.x, kBox.max.x, slack);
    }
    switch (GetParam().row) {
        case 0:
            EXPECT_NEAR(b.min.y, kBox.min.y, slack);
            break;
        case 1:
            EXPECT_NEAR(b.center().y, kBox.center().y, slack);
            break;
        default:
            EXPECT_NEAR(b.max.y, kBox.max.y, slack);
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, FontAlignment,
                         testing::Values(AlignCase{"UpperLeft", Align::UpperLeft, 0, 0},
                                         AlignCase{"MiddleCenter", Align::MiddleCenter, 1, 1},
                                         AlignCase{"LowerRight", Align::LowerRight, 2, 2},
                                         AlignCase{"MiddleLeft", Align::MiddleLeft, 0, 1},
                                         AlignCase{"UpperRight", Align::UpperRight, 2, 0}),
                         [](const testing::TestParamInfo<AlignCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

TEST_F(FontTest, WrapsWordsInsideTheBoxWidth) {
    app::Font::Atlas& atlas = font_->AtlasFor(24.f);
    const engine::Rect narrow{{0.f, 0.f}, {200.f, 400.f}};
    const auto glyphs = font_->Layout("This free game shows ads and asks for your consent first",
                                      narrow, Align::UpperLeft, atlas);
    const engine::Rect b = Bounds(glyphs);
    EXPECT_LE(b.max.x, narrow.max.x + 1.f);
    // 72 pixels, more than a single line at size 24 can fill.
    EXPECT_GT(b.height(), 3.f * 24.f);  // several lines
}

// The box is 20 pixels wide and the word has no place to break, yet all 11 letters must still get
// a quad.
TEST_F(FontTest, LongWordOverflowsRatherThanVanishing) {
    app::Font::Atlas& atlas = font_->AtlasFor(24.f);
    const auto glyphs =
        font_->Layout("Unbreakable", {{0.f, 0.f}, {20.f, 40.f}}, Align::UpperLeft, atlas);
    EXPECT_EQ(glyphs.size(), 11u);
}

TEST_F(FontTest, ExplicitNewlinesBreakLines) {
    app::Font::Atlas& atlas = font_->AtlasFor(20.f);
    const auto one = Bounds(font_->Layout("A", kBox, Align::UpperLeft, atlas));
    const auto two = Bounds(font_->Layout("A\nA", kBox, Align::UpperLeft, atlas));
    // Both texts end in the same letter, so their bottoms differ by exactly one line advance. The
    // descent is subtracted because it is negative, below the baseline.
    EXPECT_NEAR(two.max.y - one.max.y, atlas.ascent - atlas.descent + atlas.lineGap, 1.f);
}

struct Utf8Case {
    const char* name;
    std::string text;
    std::vector<uint32_t> codepoints;
};

class FontUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(FontUtf8, Decodes) {
    EXPECT_EQ(app::Font::DecodeUtf8(GetParam().text), GetParam().codepoints);
}

// C3 A9 gives (0x03 << 6) + 0x29 = 0xE9, and E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. A
// broken sequence yields one U+FFFD, and decoding carries on with the next byte, as the 'z' after
// the stray 0x80 shows.
INSTANTIATE_TEST_SUITE_P(Texts, FontUtf8,
                         testing::Values(Utf8Case{"Ascii", "Go!", {'G', 'o', '!'}},
                                         Utf8Case{"Latin1", "caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
                                         Utf8Case{"ThreeBytes", "\xE2\x82\xAC", {0x20AC}},
                                         Utf8Case{"TruncatedSequence", "a\xC3", {'a', 0xFFFD}},
                                         Utf8Case{"StrayContinuation", "\x80z", {0xFFFD, 'z'}}),
                         [](const testing::TestParamInfo<Utf8Case>& caseInfo) {
                             return caseInfo.param.name;
                         });

TEST_F(FontTest, CharactersOutsideTheAtlasShowAsQuestionMarks) {
    app::Font::Atlas& atlas = font_->AtlasFor(20.f);
    const auto euro = font_->Layout("\xE2\x82\xAC", kBox, Align::UpperLeft, atlas);
    const auto question = font_->Layout("?", kBox, Align::UpperLeft, atlas);
    ASSERT_EQ(euro.size(), 1u);
    ASSERT_EQ(question.size(), 1u);
    // Equal left texture edges mean that both quads show the same cell of the atlas.
    EXPECT_EQ(euro[0].u0, question[0].u0);
}

TEST_F(FontTest, AtlasHoldsEveryGlyphItCovers) {
    // A large size on purpose: 191 glyphs at 120 pixels put the packing under pressure, where lack
    // of room would show.
    app::Font::Atlas& atlas = font_->AtlasFor(120.f);
    EXPECT_EQ(atlas.glyphs.size(), 95u + 96u);
    const app::Font::Glyph& w = atlas.glyphs.at('W');
    EXPECT_GT(w.u1, w.u0);  // packed, not left empty for want of room
    // The advance is in pixels at the atlas size, so a wide letter must take more than half of
    // 120.
    EXPECT_GT(w.advance, 60.f);
}

}  // namespace
