/*
 * Bakes a TrueType file into glyph atlases and turns strings into positioned quads that sample
 * them. Load keeps the font's bytes, AtlasFor rasterises one atlas per rounded pixel size and
 * caches it, and Layout decodes UTF-8, breaks lines and places glyphs using only the metrics of
 * the atlas it is given. Load has to succeed first: an atlas made without a font has no glyphs,
 * and Layout then returns nothing. No graphics calls are made here; the atlas holds plain coverage
 * bytes.
 */
#include "app/render/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/log.h"

// Our own static build of the rasteriser, so it never meets another copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace app {
namespace {

// A run of `count` consecutive codepoints starting at `first`.
struct Range {
    uint32_t first;
    int count;
};
// 32 + 95 covers 32..126 and 160 + 96 covers 160..255. The fallback must stay inside one of these
// ranges, because Layout fetches it with at(), which throws on a missing key.
constexpr Range kRanges[] = {{32, 95}, {160, 96}};
constexpr uint32_t kFallback = '?';

// A run of codepoints without spaces or newlines; `end` is one past the last.
struct Word {
    size_t begin, end;  // codepoint indices
    float width;
};

}  // namespace

// Defined here so that the header needs no stb types; the constructor and destructor are defaulted
// below it because unique_ptr needs the complete type to delete it.
struct Font::Info {
    stbtt_fontinfo font;
};

Font::Font() = default;
Font::~Font() = default;

bool Font::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Parsed from a local copy first, so a failed load leaves an earlier font and its atlases
    // untouched.
    std::string data = bytes.str();
    auto info = std::make_unique<Info>();
    const auto* raw = reinterpret_cast<const unsigned char*>(data.data());
    if (!in || data.empty() || stbtt_GetFontOffsetForIndex(raw, 0) < 0 ||
        !stbtt_InitFont(&info->font, raw, stbtt_GetFontOffsetForIndex(raw, 0))) {
        engine::Log::Error("Font " + file.string() + " cannot be read; labels stay blank");
        return false;
    }
    data_ = std::move(data);
    // stb keeps a pointer into the bytes: re-initialise on the copy that stays.
    stbtt_InitFont(
        &info->font, reinterpret_cast<const unsigned char*>(data_.data()),
        stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(data_.data()), 0));
    info_ = std::move(info);
    // Atlases of the previous font go, along with empty ones cached before any font was loaded.
    // References from AtlasFor end here.
    atlases_.clear();
    return true;
}

Font::Atlas& Font::AtlasFor(float pixelSize) {
    // The rounded, clamped size is the cache key: 17.6 and 18.2 share the atlas for 18, and 2 gets
    // the one for 4.
    const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 256);
    auto& slot = atlases_[size];
    if (slot) return *slot;
    slot = std::make_unique<Atlas>();
    Atlas& a = *slot;
    a.pixelSize = size;
    // Without a font the empty atlas stays cached until Load clears it.
    if (!info_) return a;

    const float scale = stbtt_ScaleForPixelHeight(&info_->font, static_cast<float>(size));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &gap);
    a.ascent = static_cast<float>(ascent) * scale;
    a.descent = static_cast<float>(descent) * scale;
    a.lineGap = static_cast<float>(gap) * scale;

    // Small text gets horizontal oversampling to stay crisp; the atlas grows until all fits.
    const unsigned oversample = size < 40 ? 2 : 1;
    std::vector<stbtt_packedchar> packed[std::size(kRanges)];
    // Each pass starts again with a blank square of twice the side, 256 up to 4096, since a failed
    // pack leaves only part of the glyphs placed.
    for (int dim = 256; dim <= 4096; dim *= 2) {
        a.width = a.height = dim;
        a.alpha.assign(static_cast<size_t>(dim) * static_cast<size_t>(dim), 0);
        stbtt_pack_context pc;
        // Stride 0 means tightly packed rows; the padding of 1 keeps a pixel between neighbours,
        // so filtering does not pick up the next glyph.
        if (!stbtt_PackBegin(&pc, a.alpha.data(), dim, dim, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pc, oversample, 1);
        stbtt_pack_range ranges[std::size(kRanges)];
        for (size_t i = 0; i < std::size(kRanges); ++i) {
            // Packing writes its results through chardata_for_range, so these arrays are sized
            // before their pointers are taken and are reset on each pass.
            packed[i].assign(static_cast<size_t>(kRanges[i].count), stbtt_packedchar{});
            ranges[i] = stbtt_pack_range{};
            ranges[i].font_size = static_cast<float>(size);
            ranges[i].first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
            ranges[i].num_chars = kRanges[i].count;
            ranges[i].chardata_for_range = packed[i].data();
        }
        const bool ok =
            stbtt_PackFontRanges(&pc, reinterpret_cast<const unsigned char*>(data_.data()), 0,
                                 ranges, static_cast<int>(std::size(kRanges)));
        stbtt_PackEnd(&pc);
        if (ok) break;
    }
    const float w = static_cast<float>(a.width), h = static_cast<float>(a.height);
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        for (int c = 0; c < kRanges[i].count; ++c) {
            // The atlas box (x0..x1) is in texels and becomes 0..1 coordinates. The quad comes
            // from xoff..xoff2 instead, because with oversampling of 2 the box is about twice as
            // wide as the glyph on screen.
            const stbtt_packedchar& p = packed[i][static_cast<size_t>(c)];
            a.glyphs[kRanges[i].first + static_cast<uint32_t>(c)] =
                Glyph{p.x0 / w, p.y0 / h, p.x1 / w, p.y1 / h,  p.xoff,
                      p.yoff,   p.xoff2,  p.yoff2,  p.xadvance};
        }
    }
    return a;
}

std::vector<uint32_t> Font::DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a sequence. A sequence cut off by the end of the text is rejected with it,
        // before any byte past the end is read.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) + 1 > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload, and each continuation byte adds six bits: C3 A9
        // gives 3, then 3 * 64 + 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? b : (b & (0x3Fu >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 2) ok = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a valid character after it survives: C3 41 yields
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Works in two passes: the first gathers words into lines and sums their widths, the second places
// glyphs, since centring and right alignment need a line's full width before its first glyph.
std::vector<Font::Placed> Font::Layout(std::string_view text, const engine::Rect& box,
                                       engine::Text::Alignment alignment, Atlas& atlas) const {
    std::vector<Placed> out;
    if (atlas.glyphs.empty()) return out;
    const std::vector<uint32_t> cps = DecodeUtf8(text);
    auto glyph = [&](uint32_t cp) -> const Glyph& {
        auto it = atlas.glyphs.find(cp);
        return it != atlas.glyphs.end() ? it->second : atlas.glyphs.at(kFallback);
    };
    const float space = glyph(' ').advance;

    // Lines of words: explicit newlines break, and a word that would cross the box's right edge
    // starts a new line (a word wider than the box stands alone and overflows).
    std::vector<std::vector<Word>> lines(1);
    // Runs parallel to `lines`; both begin with one empty line so that back() is valid from the
    // start.
    std::vector<float> widths(1, 0.f);
    for (size_t i = 0; i < cps.size();) {
        if (cps[i] == '\n') {
            lines.emplace_back();
            widths.push_back(0.f);
            ++i;
            continue;
        }
        // Spaces only separate words: runs collapse to one, and those at either end of a line take
        // no width.
        if (cps[i] == ' ') {
            ++i;
            continue;
        }
        Word w{i, i, 0.f};
        while (w.end < cps.size() && cps[w.end] != ' ' && cps[w.end] != '\n')
            w.width += glyph(cps[w.end++]).advance;
        // The half pixel absorbs rounding: in a box 100 wide, a line of 60, a space of 5 and a
        // word of 35.4 still fit, while a word of 35.6 wraps.
        const float joined = widths.back() + (lines.back().empty() ? 0.f : space) + w.width;
        if (!lines.back().empty() && joined > box.width() + 0.5f) {
            lines.emplace_back();
            widths.push_back(0.f);
        }
        widths.back() += (lines.back().empty() ? 0.f : space) + w.width;
        lines.back().push_back(w);
        i = w.end;
    }

    using A = engine::Text::Alignment;
    const int column =
        (alignment == A::UpperLeft || alignment == A::MiddleLeft || alignment == A::LowerLeft) ? 0
        : (alignment == A::UpperRight || alignment == A::MiddleRight || alignment == A::LowerRight)
            ? 2
            : 1;
    // Relies on the alignments being declared row by row, upper to lower.
    const int row = alignment <= A::UpperRight ? 0 : alignment <= A::MiddleRight ? 1 : 2;
    // Descent is negative, so subtracting it adds height: ascent 15, descent -5 and gap 2 give 22
    // per line and 42 for two lines. Centred in a box from 0 to 100, the block starts at 29 and
    // the baselines fall at 44 and 66.
    const float lineHeight = atlas.ascent - atlas.descent + atlas.lineGap;
    const float blockHeight =
        lineHeight * static_cast<float>(lines.size()) - atlas.lineGap;  // no gap after the last
    float top = box.min.y;                                              // y down
    if (row == 1) top = box.center().y - blockHeight * 0.5f;
    if (row == 2) top = box.max.y - blockHeight;

    for (size_t l = 0; l < lines.size(); ++l) {
        float x = box.min.x;
        if (column == 1) x = box.center().x - widths[l] * 0.5f;
        if (column == 2) x = box.max.x - widths[l];
        const float baseline = top + atlas.ascent + lineHeight * static_cast<float>(l);
        for (size_t w = 0; w < lines[l].size(); ++w) {
            if (w) x += space;
            for (size_t i = lines[l][w].begin; i < lines[l][w].end; ++i) {
                const Glyph& g = glyph(cps[i]);
                // A glyph with an empty quad is not drawn but still moves the pen.
                if (g.x1 > g.x0 && g.y1 > g.y0) {
                    out.push_back({{{x + g.x0, baseline + g.y0}, {x + g.x1, baseline + g.y1}},
                                   g.u0,
                                   g.v0,
                                   g.u1,
                                   g.v1});
                }
                x += g.advance;
            }
        }
    }
    return out;
}

}  // namespace app
