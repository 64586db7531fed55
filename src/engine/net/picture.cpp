#include "engine/net/picture.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#ifdef __EMSCRIPTEN__
// The browser build has neither libpng nor libjpeg-turbo: there stb_image decodes the two formats,
// under the same limits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
#else
#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#endif

// PNG encoding of our own pixels only; everything taken from outside is decoded by libpng and
// libjpeg-turbo below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

bool IsPng(std::string_view bytes) {
    return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

bool IsJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::string LimitError(unsigned width, unsigned height, const PictureLimits& limits) {
    return "image of " + std::to_string(width) + "x" + std::to_string(height) +
           " exceeds the limit of " + std::to_string(limits.maxWidth) + "x" +
           std::to_string(limits.maxHeight);
}

bool WithinLimits(unsigned width, unsigned height, const PictureLimits& limits) {
    return width <= static_cast<unsigned>(std::max(limits.maxWidth, 0)) &&
           height <= static_cast<unsigned>(std::max(limits.maxHeight, 0));
}

// The decoders stop after the pixel data; a file cut short past it is damaged all the same.
bool HasPngEnd(std::string_view bytes, std::string& error) {
    constexpr std::string_view kEndChunk("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    if (bytes.rfind(kEndChunk) != std::string_view::npos) return true;
    error = "cannot decode image: the PNG file has no end chunk";
    return false;
}

#ifdef __EMSCRIPTEN__

std::optional<Picture> DecodeWithStb(std::string_view bytes, std::string& error,
                                     const PictureLimits& limits) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        error = std::string("cannot decode image: ") + stbi_failure_reason();
        return std::nullopt;
    }
    if (!WithinLimits(static_cast<unsigned>(width), static_cast<unsigned>(height), limits)) {
        error = LimitError(static_cast<unsigned>(width), static_cast<unsigned>(height), limits);
        return std::nullopt;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!pixels) {
        error = std::string("cannot decode image: ") + stbi_failure_reason();
        return std::nullopt;
    }
    std::vector<uint8_t> rgba(
        pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return Picture(width, height, std::move(rgba));
}

std::optional<Picture> DecodePng(std::string_view bytes, std::string& error,
                                 const PictureLimits& limits) {
    if (!HasPngEnd(bytes, error)) return std::nullopt;
    return DecodeWithStb(bytes, error, limits);
}

std::optional<Picture> DecodeJpeg(std::string_view bytes, std::string& error,
                                  const PictureLimits& limits) {
    return DecodeWithStb(bytes, error, limits);
}

#else

// A progressive JPEG may repeat scans without end, each one a pass over the whole picture; real
// encoders write about ten.
constexpr int kMaxJpegScans = 100;
// What libjpeg may allocate for one picture (a progressive one keeps all its coefficients).
constexpr long kMaxJpegMemory = 256L << 20;

std::optional<Picture> DecodePng(std::string_view bytes, std::string& error,
                                 const PictureLimits& limits) {
    if (!HasPngEnd(bytes, error)) return std::nullopt;
    // The simplified API keeps libpng's longjmp inside libpng and reports through `message`.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    struct Release {
        png_image& image;
        ~Release() { png_image_free(&image); }
    } release{image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("cannot decode image: ") + image.message;
        return std::nullopt;
    }
    if (!WithinLimits(image.width, image.height, limits)) {
        error = LimitError(image.width, image.height, limits);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = std::string("cannot decode image: ") + image.message;
        return std::nullopt;
    }
    return Picture(static_cast<int>(image.width), static_cast<int>(image.height), std::move(rgba));
}

// libjpeg reports a fatal error through error_exit, which must not return. It jumps back to the
// setjmp of the step that called into the library; those steps hold only trivially destructible
// locals, so the jump skips no destructor.
struct JpegReader {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

JpegReader& ReaderOf(j_common_ptr info) {
    return *static_cast<JpegReader*>(info->client_data);
}

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    JpegReader& reader = ReaderOf(info);
    (*info->err->format_message)(info, reader.message);
    std::longjmp(reader.jump, 1);
}

// A warning means damaged data that libjpeg would paper over (a truncated file comes out grey at
// the bottom): refused like an error.
void JpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0) JpegErrorExit(info);
}

void JpegProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans) {
        JpegReader& reader = ReaderOf(info);
        std::snprintf(reader.message, sizeof reader.message, "more than %d scans", kMaxJpegScans);
        std::longjmp(reader.jump, 1);
    }
}

// Reads the header and prepares the output as RGBA; false with `reader.message` set on error.
bool JpegStart(JpegReader& reader, const unsigned char* data, unsigned long size) {
    if (setjmp(reader.jump)) return false;
    reader.info.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = JpegErrorExit;
    reader.errors.emit_message = JpegEmitMessage;
    reader.info.client_data = &reader;
    jpeg_create_decompress(&reader.info);
    reader.info.mem->max_memory_to_use = kMaxJpegMemory;
    reader.progress.progress_monitor = JpegProgress;
    reader.info.progress = &reader.progress;
    jpeg_mem_src(&reader.info, data, size);
    jpeg_read_header(&reader.info, TRUE);
    reader.info.out_color_space = JCS_EXT_RGBA;
    return true;
}

// Decodes into `rgba`, sized for the header's dimensions.
bool JpegRead(JpegReader& reader, unsigned char* rgba) {
    if (setjmp(reader.jump)) return false;
    jpeg_start_decompress(&reader.info);
    if (reader.info.output_components != 4) {
        std::snprintf(reader.message, sizeof reader.message, "unexpected output of %d channels",
                      reader.info.output_components);
        return false;
    }
    const size_t stride = static_cast<size_t>(reader.info.output_width) * 4;
    while (reader.info.output_scanline < reader.info.output_height) {
        JSAMPROW row = rgba + static_cast<size_t>(reader.info.output_scanline) * stride;
        jpeg_read_scanlines(&reader.info, &row, 1);
    }
    jpeg_finish_decompress(&reader.info);
    return true;
}

std::optional<Picture> DecodeJpeg(std::string_view bytes, std::string& error,
                                  const PictureLimits& limits) {
    JpegReader reader{};
    // Safe on a reader that was never created: libjpeg frees only what it allocated.
    struct Release {
        JpegReader& reader;
        ~Release() { jpeg_destroy_decompress(&reader.info); }
    } release{reader};
    if (!JpegStart(reader, reinterpret_cast<const unsigned char*>(bytes.data()),
                   static_cast<unsigned long>(bytes.size()))) {
        error = std::string("cannot decode image: ") + reader.message;
        return std::nullopt;
    }
    // Scaling is off, so the output has the header's dimensions.
    const unsigned width = reader.info.image_width, height = reader.info.image_height;
    if (!WithinLimits(width, height, limits)) {
        error = LimitError(width, height, limits);
        return std::nullopt;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    if (!JpegRead(reader, rgba.data())) {
        error = std::string("cannot decode image: ") + reader.message;
        return std::nullopt;
    }
    return Picture(static_cast<int>(width), static_cast<int>(height), std::move(rgba));
}

#endif

}  // namespace

Picture::Picture(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

std::optional<Picture> Picture::Decode(std::string_view bytes, std::string& error,
                                       const PictureLimits& limits) {
    if (bytes.empty()) {
        error = "image is empty";
        return std::nullopt;
    }
    if (bytes.size() > limits.maxBytes || bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "image file of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                std::to_string(limits.maxBytes);
        return std::nullopt;
    }
    if (IsPng(bytes)) return DecodePng(bytes, error, limits);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes, error, limits);
    error = "not a PNG or JPEG image";
    return std::nullopt;
}

std::string Picture::EncodePng() const {
    std::string png;
    if (empty()) return png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width_, height_, 4, pixels_.data(), width_ * 4)) {
        png.clear();
    }
    return png;
}

}  // namespace engine
