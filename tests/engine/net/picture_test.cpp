/*
 * Encodes small generated pictures as PNG and JPEG, decodes them with Picture::Decode and compares
 * the pixels, exactly for PNG and within a tolerance for JPEG. Sound files are also cut short or
 * altered at chosen bytes to show that each kind of damage is refused with a reason. The JPEG and
 * grey PNG inputs are written with libjpeg and libpng directly, and the helpers that damage files
 * return changed copies, so one sound file serves several cases.
 */
#include "engine/net/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

using engine::Picture;
using engine::PictureLimits;

// Each channel, alpha included, changes with the position, so swapped channels or shifted rows
// would show up. Pixel (4, 2) is 160, 140, 6, 251. In the wider pictures red wraps at 256: x = 7
// gives 280, stored as 24.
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
    // Skips the first signature byte, which is not a letter.
    ASSERT_EQ(png.substr(1, 3), "PNG");

    std::string error;
    auto decoded = Picture::Decode(png, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width(), 5);
    EXPECT_EQ(decoded->height(), 3);
    EXPECT_EQ(decoded->pixels(), original.pixels());
}

// Four flat quarters, each 8 x 8 (one JPEG block), so that a JPEG keeps them almost exactly.
Picture Quarters() {
    const uint8_t colours[4][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Row half times two plus column half picks the quarter: (9, 3) gives 0 * 2 + 1 = 1
            // and (2, 12) gives 1 * 2 + 0 = 2.
            const uint8_t* c = colours[(y / 8) * 2 + x / 8];
            rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
        }
    }
    return Picture(16, 16, std::move(rgba));
}

// JPEG file bytes of `picture` (its alpha dropped) from libjpeg, at full quality and with
// unsubsampled colour.
std::string EncodeJpeg(const Picture& picture, bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be in place before the compressor is created, since creation can
    // already report errors.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output and updates both variables as it grows; the memory belongs to
    // the caller and is freed below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    // Derives its defaults from the input colour space, so that must be set before; the quality,
    // sampling and scan settings come after, or they would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // By default the colour channels are stored at half resolution, which would blur the borders
    // between the quarters.
    for (int i = 0; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(picture.width()) * 4;
    // The library advances next_scanline itself with each row written.
    while (info.next_scanline < info.image_height) {
        // The row type is not const, though the compressor only reads from it.
        JSAMPROW row = const_cast<uint8_t*>(picture.pixels().data()) + info.next_scanline * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last bytes; the buffer and its size are final only after this call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string jpeg(reinterpret_cast<const char*>(buffer), size);
    // The buffer survives the destroy call above, so it can be copied first and is released here.
    std::free(buffer);
    return jpeg;
}

// Offset of the first marker `code` (0xFFxx) after the start of image.
size_t FindMarker(const std::string& jpeg, unsigned char code) {
    // Starts behind the two bytes of the start-of-image marker.
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        // char may be signed, in which case 0xFF would compare as -1 without the cast.
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
            static_cast<unsigned char>(jpeg[i + 1]) == code)
            return i;
    }
    return std::string::npos;
}

// A valid Huffman table of 300 codes (150 of 9 bits, 150 of 10) for an AC slot the picture does
// not use, put right after the start of image: a JPEG table holds at most 256.
std::string WithOversizedHuffmanTable(const std::string& jpeg) {
    std::string table = "\xFF\xC4";
    // The segment length counts its own two bytes but not the marker: 2 + 1 + 16 + 300 = 319,
    // written as 0x01 0x3F.
    const int length = 2 + 1 + 16 + 300;
    table += static_cast<char>(length >> 8);
    table += static_cast<char>(length & 0xFF);
    table += static_cast<char>(0x13);  // AC table 3
    // Sixteen counts, one for each code length. The codes fill 150/512 + 150/1024 of the code
    // space, about 0.44, so the lengths are consistent and only the number of codes is wrong.
    for (int bits = 1; bits <= 16; ++bits)
        table += static_cast<char>(bits == 9 || bits == 10 ? 150 : 0);
    // The symbols run from 0 to 255 and then start again at 0, as each is a single byte.
    for (int i = 0; i < 300; ++i)
        table += static_cast<char>(i & 0xFF);
    return jpeg.substr(0, 2) + table + jpeg.substr(2);
}

// The first scan of a progressive JPEG asking for a point transform past the 13 bits allowed.
std::string WithPointTransformPastTheLimit(const std::string& jpeg) {
    std::string bad = jpeg;
    const size_t sos = FindMarker(bad, 0xDA);
    // The component count follows the two marker bytes and the two length bytes.
    const size_t components = static_cast<unsigned char>(bad.at(sos + 4));
    // Each component takes two bytes, then come two bytes for the range of coefficients, then the
    // one changed here. With three components that is sos + 13.
    bad.at(sos + 5 + 2 * components + 2) = 0x0F;  // Ah = 0, Al = 15
    return bad;
}

// One byte of the chunk whose type starts at `type` changed, its CRC left as it was.
std::string WithChunkDamaged(const std::string& png, const char* type) {
    std::string bad = png;
    const size_t at = bad.find(type);
    // The type has four letters, so this is the third byte of the chunk's data. The XOR always
    // changes it, and the stored CRC no longer matches.
    bad.at(at + 6) = static_cast<char>(bad.at(at + 6) ^ 0x55);
    return bad;
}

void ExpectPixelsNear(const Picture& decoded, const Picture& original, int tolerance) {
    ASSERT_EQ(decoded.width(), original.width());
    ASSERT_EQ(decoded.height(), original.height());
    // The sizes must agree before the loop, which indexes both buffers with one counter.
    ASSERT_EQ(decoded.pixels().size(), original.pixels().size());
    for (size_t i = 0; i < decoded.pixels().size(); ++i) {
        ASSERT_NEAR(decoded.pixels()[i], original.pixels()[i], tolerance)
            << "byte " << i << " (pixel " << i / 4 << ")";
    }
}

TEST(PictureTest, JpegBaselineAndProgressiveDecodeToTheirPixels) {
    const Picture original = Quarters();
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        std::string error;
        const auto decoded = Picture::Decode(EncodeJpeg(original, progressive), error);
        ASSERT_TRUE(decoded) << error;
        // JPEG is lossy even at full quality, so each byte may be off by up to 3.
        ExpectPixelsNear(*decoded, original, 3);
    }
}

TEST(PictureTest, GreyPngDecodesToOpaqueGreyPixels) {
    const uint8_t grey[] = {0, 60, 128, 255, 17, 240};
    png_image image;
    // The simplified libpng interface expects the structure zeroed, with its version filled in,
    // before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // With no memory given, this call only reports the size needed; the second call writes into a
    // string of that size.
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, grey, 0, nullptr));
    std::string png(size, '\0');
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, grey, 0, nullptr));

    std::string error;
    const auto decoded = Picture::Decode(png, error);
    ASSERT_TRUE(decoded) << error;
    std::vector<uint8_t> expected;
    // Grey goes into all three colours, and alpha is filled in as fully opaque.
    for (uint8_t g : grey)
        expected.insert(expected.end(), {g, g, g, 255});
    EXPECT_EQ(decoded->pixels(), expected);
}

TEST(PictureTest, PixelBufferOfTheWrongSizeGivesAnEmptyImage) {
    // A 2 x 2 picture needs 16 bytes. In the next line the empty buffer does match a width of 0,
    // yet the picture still counts as empty, and an empty picture encodes to no bytes.
    EXPECT_TRUE(Picture(2, 2, std::vector<uint8_t>(15)).empty());
    EXPECT_TRUE(Picture(0, 2, {}).empty());
    EXPECT_TRUE(Picture().EncodePng().empty());
}

TEST(PictureTest, BadInputIsRefusedWithAReason) {
    const std::string png = Gradient(32, 8).EncodePng();
    const std::string wide = Gradient(5000, 1).EncodePng();  // past the default 4096
    const std::string jpeg = EncodeJpeg(Quarters(), false);
    const std::string progressive = EncodeJpeg(Quarters(), true);
    // A bitmap header: a real format, but not one we accept.
    std::string bmp = "BM";
    bmp.resize(64, '\0');
    bmp[14] = 40;

    // Limits a row does not name keep their defaults, which is why the too wide case reports
    // 16x4096. The reason is only a part of the message that must appear.
    struct Case {
        const char* name;
        std::string bytes;
        PictureLimits limits;
        const char* reason;
    };
    // The cuts follow the formats. 33 bytes are the PNG signature (8) and the whole header chunk
    // (25), so no pixel data is left. The end chunk has 12 bytes, so dropping 10 breaks it while
    // the pixel data stays complete. The JPEG header case ends just before the first scan. Damaged
    // files must be refused outright, not returned as partly decoded pictures.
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
        {"PNG without its end chunk", png.substr(0, png.size() - 10), {}, "cannot decode"},
        {"PNG header damaged", WithChunkDamaged(png, "IHDR"), {}, "cannot decode"},
        {"PNG data damaged", WithChunkDamaged(png, "IDAT"), {}, "cannot decode"},
        {"JPEG truncated", jpeg.substr(0, jpeg.size() / 2), {}, "cannot decode"},
        {"JPEG header only", jpeg.substr(0, FindMarker(jpeg, 0xDA)), {}, "cannot decode"},
        {"JPEG of too many bytes", jpeg, {.maxBytes = 100}, "exceeds the limit"},
        {"JPEG too wide", jpeg, {.maxWidth = 15}, "16x16 exceeds the limit of 15x4096"},
        {"JPEG Huffman table of 300 codes", WithOversizedHuffmanTable(jpeg), {}, "cannot decode"},
        {"progressive JPEG past the point transform",
         WithPointTransformPastTheLimit(progressive),
         {},
         "cannot decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Picture::Decode(c.bytes, error, c.limits));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
