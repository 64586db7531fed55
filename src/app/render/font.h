#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace app {

// A TrueType font baked into alpha atlases, one per pixel size on first use, with the text
// layout the UI labels need: word wrap inside the label's rectangle and its nine alignments.
// Covers Basic Latin and Latin-1; other characters show as '?'.
class Font {
  public:
    struct Glyph {
        float u0, v0, u1, v1;  // in the atlas, 0..1
        float x0, y0, x1, y1;  // quad from the pen on the baseline, pixels, y down
        float advance;
    };
    struct Atlas {
        int pixelSize = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> alpha;                  // width * height coverage values
        float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
        std::map<uint32_t, Glyph> glyphs;
        unsigned texture = 0;  // the renderer's handle, 0 until uploaded
    };
    // One glyph placed on the screen (pixels, y down).
    struct Placed {
        engine::Rect rect;
        float u0, v0, u1, v1;
    };

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False after an error line for a missing or unreadable font file.
    bool Load(const std::filesystem::path& file);
    bool loaded() const { return !data_.empty(); }

    // The atlas for text `pixelSize` high (kept within 4..256), baked on first use.
    Atlas& AtlasFor(float pixelSize);
    const std::map<int, std::unique_ptr<Atlas>>& atlases() const { return atlases_; }

    // Lays `text` (UTF-8) out in `box` (screen pixels): wrapped at word boundaries to the box's
    // width, lines kept at the given alignment. Lines may overflow the box vertically.
    std::vector<Placed> Layout(std::string_view text, const engine::Rect& box,
                               engine::Text::Alignment alignment, Atlas& atlas) const;

    // Codepoints of UTF-8 text; malformed bytes become U+FFFD.
    static std::vector<uint32_t> DecodeUtf8(std::string_view text);

  private:
    struct Info;
    std::string data_;
    std::unique_ptr<Info> info_;
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace app
