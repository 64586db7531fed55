// Downloaded and cached pictures (PNG, JPEG or anything else) through the decoder, under limits
// tighter than the defaults so that each input stays quick; a decoded picture survives a PNG
// round trip unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/picture.h"
#include "support/fuzz_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const engine::PictureLimits limits{1u << 20, 1024, 1024};
    std::string error;
    const std::optional<engine::Picture> picture = engine::Picture::Decode(bytes, error, limits);
    if (!picture) {
        fuzz::Require(!error.empty(), "a refused picture gives no reason");
        return 0;
    }
    fuzz::Require(picture->width() > 0 && picture->width() <= limits.maxWidth &&
                      picture->height() > 0 && picture->height() <= limits.maxHeight,
                  "a decoded picture is past the limits");
    fuzz::Require(picture->pixels().size() == static_cast<size_t>(picture->width()) *
                                                  static_cast<size_t>(picture->height()) * 4,
                  "a decoded picture has the wrong pixel count");
    const std::optional<engine::Picture> again =
        engine::Picture::Decode(picture->EncodePng(), error, limits);
    fuzz::Require(again && again->pixels() == picture->pixels(), "a PNG round trip changes it");
    return 0;
}
