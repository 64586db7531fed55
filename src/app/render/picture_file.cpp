/*
 * Reads a whole asset into memory to decode its pixels, and encodes pixels to PNG bytes to write
 * out.
 */
#include "app/render/picture_file.h"

#include <fstream>
#include <sstream>

#include "engine/net/picture.h"
#include "engine/resources.h"

namespace app {

std::optional<Picture> LoadPictureAsset(const std::string& path, std::string& error) {
    std::ifstream in(engine::Resources::AssetPath(path), std::ios::binary);
    if (!in) {
        error = "file not found";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::optional<engine::Picture> image = engine::Picture::Decode(bytes.str(), error);
    if (!image || image->empty()) return std::nullopt;
    return Picture{image->width(), image->height(), image->pixels()};
}

bool WritePng(const std::string& file, Picture picture) {
    const std::string png =
        engine::Picture(picture.width, picture.height, std::move(picture.rgba)).EncodePng();
    // Checked before the file is opened, since opening truncates: a failed encode leaves an
    // existing file as it was.
    if (png.empty()) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffered bytes, so a failed open, write or flush all show in the state
    // returned.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace app
