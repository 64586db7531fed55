/*
 * Turns outside picture bytes into a size and, on request, PNG data, refusing input beyond the
 * byte and dimension limits. The size is written only after decoding and any re-encoding have
 * succeeded.
 */
#include "game/crosspromo/cross_promotion_picture.h"

#include <optional>

#include "engine/net/picture.h"

namespace game {

bool CrossPromotionPicture::Decode(std::string_view bytes, int& width, int& height,
                                   std::string* png, std::string& error) {
    const std::optional<engine::Picture> image =
        engine::Picture::Decode(bytes, error, {MaxFileBytes, MaxDimension, MaxDimension});
    if (!image) return false;
    if (png) {
        *png = image->EncodePng();
        if (png->empty()) {
            error = "the picture cannot be encoded as PNG";
            return false;
        }
    }
    width = image->width();
    height = image->height();
    return true;
}

}  // namespace game
