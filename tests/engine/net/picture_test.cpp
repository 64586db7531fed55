#include "engine/net/picture.h"

#include <gtest/gtest.h>

namespace {

using engine::Picture;
using engine::PictureLimits;

Picture Gradient(int w, int h) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 70),
                                     static_cast<uint8_t>(x + y), static_cast<uint8_t>(255 - x)});
        }
    }
    return Picture(w, h, std::move(rgba));
}

TEST(PictureTest, PngRoundTripKeepsEveryPixel) {
    Picture original = Gradient(5, 3);
    ASSERT_FALSE(original.empty());
    std::string png = original.EncodePng();
    ASSERT_EQ(png.substr(1, 3), "PNG");

    std::string error;
    auto decoded = Picture::Decode(png, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width(), 5);
    EXPECT_EQ(decoded->height(), 3);
    EXPECT_EQ(decoded->pixels(), original.pixels());
}

TEST(PictureTest, PixelBufferOfTheWrongSizeGivesAnEmptyImage) {
    EXPECT_TRUE(Picture(2, 2, std::vector<uint8_t>(15)).empty());
    EXPECT_TRUE(Picture(0, 2, {}).empty());
    EXPECT_TRUE(Picture().EncodePng().empty());
}

TEST(PictureTest, BadInputIsRefusedWithAReason) {
    const std::string png = Gradient(32, 8).EncodePng();
    const std::string wide = Gradient(5000, 1).EncodePng();  // past the default 4096
    // A bitmap header: a real format, but not one we accept.
    std::string bmp = "BM";
    bmp.resize(64, '\0');
    bmp[14] = 40;

    struct Case {
        const char* name;
        std::string bytes;
        PictureLimits limits;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", {}, "empty"},
        {"text", "<html>not found</html>", {}, "not a PNG or JPEG"},
        {"bitmap", bmp, {}, "not a PNG or JPEG"},
        {"truncated", png.substr(0, png.size() / 2), {}, "cannot decode"},
        {"header only", png.substr(0, 33), {}, "cannot decode"},
        {"too many bytes", png, {.maxBytes = 50}, "exceeds the limit"},
        {"too wide", png, {.maxWidth = 16}, "32x8 exceeds the limit of 16x4096"},
        {"too tall", png, {.maxHeight = 4}, "exceeds the limit"},
        {"past default limits", wide, {}, "5000x1 exceeds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Picture::Decode(c.bytes, error, c.limits));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
